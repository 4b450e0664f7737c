// The time of one frame of the star field's frame loop as the program compiles
// it, over the memory display, against the floor: a minimal loop doing the
// same pixel work straight on a 64,000-byte array (stars erased, moved,
// bound-tested, respawned and drawn; the nine caption cells painted), in
// plain code that calls nothing of the project's while it is timed. The
// paced display runs the same loop, held back to the emulated machine speed
// (window_bench measures that); collecting a refresh's changes is timed too.
//
//   stars_frame_bench [Google Benchmark options], e.g.
//   --benchmark_repetitions=20 --benchmark_enable_random_interleaving=true
//   --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <vector>

#include "common/pc/glyphs.hpp"
#include "common/pc/memory_display.hpp"
#include "stars/random_source.hpp"
#include "stars/star_field.hpp"

namespace {

constexpr float seed = 1234.5F;

// The floor: the frame's pixel work and nothing else. The caption's glyphs are
// taken once, and the random sequence is the program's own (SplitMix64 from the
// seed's bits, the top 24 bits over 2^24) computed in place, so that the same
// stars respawn with the same steps as in the program.
class FloorLoop {
  public:
    explicit FloorLoop(int stars) : stars_(stars), state_(std::bit_cast<std::uint32_t>(seed)) {
        for (std::size_t c = 0; c < caption_.size(); ++c) {
            caption_[c] = pc::glyph(static_cast<unsigned char>(caption_text[c]));
        }
    }

    void run_frame() {
        for (int i = 1; i <= stars_; ++i) {
            std::uint8_t& old_pixel = screen_[offset(x_[i], y_[i])];
            if (old_pixel == 15) {
                old_pixel = 0;
            }
            x_[i] = static_cast<std::int16_t>(x_[i] + dx_[i]);
            if (x_[i] < 5 || x_[i] > 315) {
                respawn(i);
            }
            y_[i] = static_cast<std::int16_t>(y_[i] + dy_[i]);
            if (y_[i] < 5 || y_[i] > 195) {
                respawn(i);
            }
            std::uint8_t& new_pixel = screen_[offset(x_[i], y_[i])];
            if (new_pixel == 0) {
                new_pixel = 15;
            }
        }
        for (std::size_t c = 0; c < caption_.size(); ++c) {
            const pc::Glyph& rows = caption_[c];
            for (std::size_t y = 0; y < 8; ++y) {
                std::uint8_t* line = &screen_[(72 + y) * 320 + 72 + c * 8];
                for (std::size_t x = 0; x < 8; ++x) {
                    line[x] = (rows[y] & (0x80U >> x)) != 0 ? 15 : 0;
                }
            }
        }
    }

  private:
    static std::size_t offset(std::int16_t x, std::int16_t y) {
        return static_cast<std::size_t>(y) * 320 + static_cast<std::size_t>(x);
    }
    float next() {
        state_ += 0x9E3779B97F4A7C15ULL;
        std::uint64_t z = state_;
        z = (z ^ (z >> 30U)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27U)) * 0x94D049BB133111EBULL;
        z ^= z >> 31U;
        return static_cast<float>(static_cast<std::uint32_t>(z >> 40U)) / 16777216.0F;
    }
    std::int16_t step() {
        const auto magnitude =
            static_cast<std::int16_t>(std::nearbyint(static_cast<double>(next()) * 4 + 1));
        return next() >= 0.5F ? static_cast<std::int16_t>(-magnitude) : magnitude;
    }
    void respawn(int i) {
        x_[i] = 160;
        y_[i] = 100;
        dx_[i] = step();
        dy_[i] = step();
    }

    static constexpr std::string_view caption_text = "VOKATRUL!";

    int stars_;
    std::uint64_t state_;
    std::array<pc::Glyph, caption_text.size()> caption_{};
    std::array<std::uint8_t, 64000> screen_{};
    std::array<std::int16_t, 101> x_{}, y_{}, dx_{}, dy_{};
};

// One frame per iteration of `state`; the frame's stores are all done before
// the next begins.
template <typename Frame>
void time_frames(benchmark::State& state, Frame frame) {
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the timing loop's token
        frame();
        benchmark::ClobberMemory();
    }
}

// The star field of the program over the memory display, with no key waiting
// at each poll, its stars the benchmark's argument.
struct MemoryStarField {
    explicit MemoryStarField(const benchmark::State& state) {
        display.set_video_mode(common::VideoMode::graphics_320x200);
        random.seed(seed);
        field.start();
        field.set_active_count(static_cast<common::Integer>(state.range(0)));
    }

    pc::MemoryDisplay display;
    pc::MemoryKeyboard keyboard;
    stars::SeededRandomSource random;
    stars::StarField<pc::MemoryDisplay> field{display, keyboard, random};
};

// The frame loop of the program.
void frame_loop(benchmark::State& state) {
    MemoryStarField stars(state);
    time_frames(state, [&stars] { benchmark::DoNotOptimize(stars.field.run_frame()); });
}

// A frame and then the collection of its changes, as a refresh of the paced
// display takes them: against frame_loop, what collecting costs. At 0 stars
// only the caption is written again, which changes nothing: the cost of a
// still picture.
void take_changes(benchmark::State& state) {
    MemoryStarField stars(state);
    std::vector<pc::PictureRect> changes;
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the timing loop's token
        benchmark::DoNotOptimize(stars.field.run_frame());
        stars.display.screen().take_changes(changes);
        benchmark::DoNotOptimize(changes.data());
    }
}

void floor_loop(benchmark::State& state) {
    FloorLoop floor(static_cast<int>(state.range(0)));
    time_frames(state, [&floor] { floor.run_frame(); });
}

// Over repetitions, the time of the fastest run besides the usual figures: a
// busy machine only ever slows a run down.
double fastest(const std::vector<double>& runs) {
    return *std::min_element(runs.begin(), runs.end());
}

}  // namespace

BENCHMARK(frame_loop)->ArgName("stars")->Arg(50)->Arg(100)->ComputeStatistics("min", fastest);
BENCHMARK(frame_loop)->ArgName("stars")->Arg(0);
BENCHMARK(take_changes)->ArgName("stars")->Arg(0)->Arg(50)->ComputeStatistics("min", fastest);
BENCHMARK(floor_loop)->ArgName("stars")->Arg(50)->Arg(100)->ComputeStatistics("min", fastest);

BENCHMARK_MAIN();
