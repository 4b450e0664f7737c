// Frames per second of the star field's real frame loop over the memory
// display, against the floor: a minimal loop doing the same pixel work straight
// on a 64,000-byte array (stars erased, moved, bound-tested, respawned and
// drawn; the nine caption cells painted). Both run in the same process, the
// best of several rounds each.
//
//   stars_frame_bench [seconds per round, default 0.1]
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/screen/glyphs.hpp"
#include "platform/screen/memory_display.hpp"
#include "stars/random_source.hpp"
#include "stars/star_field.hpp"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int rounds = 25;  // short rounds, interleaved: the best of each resists a busy machine

// The floor: the frame's pixel work and nothing else.
class FloorLoop {
  public:
    explicit FloorLoop(int stars) : stars_(stars) { random_.seed(1234.5F); }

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
        constexpr std::string_view caption = "VOKATRUL!";
        for (std::size_t c = 0; c < caption.size(); ++c) {
            const platform::Glyph& rows = platform::glyph(static_cast<unsigned char>(caption[c]));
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
    std::int16_t step() {
        const auto magnitude =
            static_cast<std::int16_t>(std::nearbyint(static_cast<double>(random_.next()) * 4 + 1));
        return random_.next() >= 0.5F ? static_cast<std::int16_t>(-magnitude) : magnitude;
    }
    void respawn(int i) {
        x_[i] = 160;
        y_[i] = 100;
        dx_[i] = step();
        dy_[i] = step();
    }

    int stars_;
    stars::SeededRandomSource random_;
    std::array<std::uint8_t, 64000> screen_{};
    std::array<std::int16_t, 101> x_{}, y_{}, dx_{}, dy_{};
};

// Frames per second of `frame` over `seconds`.
template <typename Frame>
double frames_per_second(Frame&& frame, double seconds) {
    const auto start = Clock::now();
    const auto end = start + std::chrono::duration<double>(seconds);
    long frames = 0;
    auto now = start;
    while (now < end) {
        for (int i = 0; i < 256; ++i) {
            frame();
        }
        frames += 256;
        now = Clock::now();
    }
    return static_cast<double>(frames) / std::chrono::duration<double>(now - start).count();
}

struct Figures {
    double interface_fps = 0;  // the frame loop as the program runs it, over the interfaces
    double concrete_fps = 0;   // the same loop compiled for the memory display
    double floor_fps = 0;
};

template <typename Display, typename Keys>
auto frame_of(stars::BasicStarField<Display, Keys>& field) {
    return [&field] { field.run_frame(); };
}

void measure(int star_count, double seconds) {
    platform::MemoryDisplay display;
    platform::MemoryKeyboard keyboard;
    display.set_video_mode(platform::VideoMode::graphics_320x200);
    stars::SeededRandomSource random;
    random.seed(1234.5F);
    stars::StarField over_interfaces(display, keyboard, random);
    stars::BasicStarField<platform::MemoryDisplay, platform::MemoryKeyboard> concrete(
        display, keyboard, random);
    over_interfaces.start();
    concrete.start();
    over_interfaces.set_active_count(static_cast<common::Integer>(star_count));
    concrete.set_active_count(static_cast<common::Integer>(star_count));
    FloorLoop floor(star_count);

    Figures best;
    const auto keep_best = [](double& best_fps, double fps) { best_fps = std::max(best_fps, fps); };
    for (int round = 0; round < rounds; ++round) {
        keep_best(best.interface_fps, frames_per_second(frame_of(over_interfaces), seconds));
        keep_best(best.concrete_fps, frames_per_second(frame_of(concrete), seconds));
        keep_best(best.floor_fps, frames_per_second([&] { floor.run_frame(); }, seconds));
    }
    const auto line = [&](const char* what, double fps) {
        std::printf("%3d stars  %-34s %9.0f frames/s %7.1f ns/frame  %.2f x the floor\n",
                    star_count, what, fps, 1e9 / fps, best.floor_fps / fps);
    };
    line("frame loop over the interfaces", best.interface_fps);
    line("frame loop for the memory display", best.concrete_fps);
    line("floor (64,000-byte array)", best.floor_fps);
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 0.1;
    for (const int stars : {50, 100}) {
        measure(stars, seconds);
    }
}
