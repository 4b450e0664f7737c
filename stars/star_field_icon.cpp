// The icon of stars, drawn from the star field itself: the real frame loop
// runs over screen memory with a fixed random sequence, and every star pixel
// it lights in the last frames is kept as a trail, brighter the later it was
// lit. The square around the centre of the screen, where the stars fly out,
// becomes the icon on a rounded dark square.
#include "stars/star_field_icon.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "common/pc/memory_display.hpp"
#include "common/pc/palette.hpp"
#include "common/pc/screen_memory.hpp"
#include "common/pc/video.hpp"
#include "stars/random_source.hpp"
#include "stars/star_field.hpp"
#include "stars/star_table.hpp"

namespace stars {

namespace {

constexpr int screen_width = 320;
constexpr int screen_height = pc::ScreenMemory::height_px;
constexpr int warm_up_frames = 300;  // until the respawns no longer move in step
constexpr int trail_frames = 20;
constexpr int icon_star_count = 100;  // every star of the table
constexpr float seed = 1234.5F;

// Where a pixel of the screen lies in a row-by-row array.
std::size_t pixel_index(int column, int row) {
    return static_cast<std::size_t>(row) * screen_width + static_cast<std::size_t>(column);
}

// A display over screen memory that also notes, for every pixel, the last
// frame in which a star lit it. The caption is written as text and so leaves
// no trail.
class TrailVideo final : public common::DisplayModeControl {
  public:
    TrailVideo() : lit_in_frame_(static_cast<std::size_t>(screen_width * screen_height), -1) {}

    bool set_video_mode(common::VideoMode number) { return screen_.set_mode(number); }
    int read_pixel(int column, int row) { return screen_.read_pixel(column, row); }
    void write_pixel(int column, int row, int colour) {
        screen_.write_pixel(column, row, colour);
        if (colour == stars::colour_white && column >= 0 && column < screen_width && row >= 0 &&
            row < screen_height) {
            lit_in_frame_[pixel_index(column, row)] = frame_;
        }
    }
    void place_cursor(int row, int column) { screen_.place_cursor(row, column); }
    void write_line(std::string_view text) { screen_.write_line(text); }
    common::DisplayMode current_mode() override { return screen_.mode(); }
    void set_mode(common::DisplayMode mode) override { screen_.set_mode(mode.number); }
    bool was_used() override { return true; }

    void next_frame() { ++frame_; }
    [[nodiscard]] int frame() const { return frame_; }
    [[nodiscard]] int lit_in_frame(int column, int row) const {
        if (column < 0 || column >= screen_width || row < 0 || row >= screen_height) {
            return -1;
        }
        return lit_in_frame_[pixel_index(column, row)];
    }

  private:
    pc::ScreenMemory screen_;
    std::vector<int> lit_in_frame_;
    int frame_ = 0;
};

static_assert(pc::Video<TrailVideo>);

// Brightness 0 to 1 of every screen pixel: the head of a trail 1, its tail fading.
std::vector<float> star_trails() {
    TrailVideo video;
    pc::MemoryKeyboard keyboard;
    stars::SeededRandomSource random;
    random.seed(seed);
    video.set_video_mode(common::VideoMode::graphics_320x200);
    stars::StarField field(video, keyboard, random);
    field.start();
    field.set_active_count(icon_star_count);
    for (int i = 0; i < warm_up_frames + trail_frames; ++i) {
        video.next_frame();
        field.run_frame();
    }
    const int first_kept = video.frame() - trail_frames + 1;
    std::vector<float> brightness(static_cast<std::size_t>(screen_width * screen_height), 0.0F);
    for (int row = 0; row < screen_height; ++row) {
        for (int column = 0; column < screen_width; ++column) {
            const int frame = video.lit_in_frame(column, row);
            if (frame >= first_kept) {
                const float age = static_cast<float>(frame - first_kept + 1) / trail_frames;
                brightness[pixel_index(column, row)] = age * age;
            }
        }
    }
    return brightness;
}

struct Rgba {
    float red = 0;
    float green = 0;
    float blue = 0;
};

Rgba colour_of(std::uint8_t index) {
    const pc::Colour colour = pc::palette_colours()[index];
    return {static_cast<float>(colour.red), static_cast<float>(colour.green),
            static_cast<float>(colour.blue)};
}

// How much of the pixel at (x, y) of a size x size square lies inside the
// rounded square, from 0 to 1 (a one-pixel soft edge).
float inside_rounded_square(float x, float y, float size) {
    const float radius = size * 0.18F;
    const float half = size / 2;
    const float dx = std::max(std::abs(x - half) - (half - radius), 0.0F);
    const float dy = std::max(std::abs(y - half) - (half - radius), 0.0F);
    const float distance = std::sqrt(dx * dx + dy * dy);
    return std::clamp(radius - distance + 0.5F, 0.0F, 1.0F);
}

// The square of the screen around its centre, scaled to size x size by
// sampling each icon pixel's share of the screen on a fine grid. Small icons
// get a stronger gain, so that trails one screen pixel wide stay visible.
std::vector<std::uint8_t> icon_pixels(const std::vector<float>& trails, int size) {
    constexpr int crop = screen_height;
    constexpr int crop_left = stars::centre_column - crop / 2;
    constexpr int samples = 6;  // per axis and icon pixel
    const float scale = static_cast<float>(crop) / static_cast<float>(size);
    // Where sample `k` of icon pixel `i` lies, in icon pixels.
    const auto sample_at = [](int i, int k) {
        return static_cast<float>(i) + (static_cast<float>(k) + 0.5F) / samples;
    };
    const float gain = std::max(2.5F, scale * scale / 2);
    const Rgba background = colour_of(stars::colour_black);
    const Rgba star = colour_of(stars::colour_white);
    // A dark blue of the palette's colour cube lightens the corners of the square a little.
    const Rgba glow = colour_of(16 + 2);

    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(size * size * 4));
    for (int v = 0; v < size; ++v) {
        for (int u = 0; u < size; ++u) {
            float sum = 0;
            for (int sy = 0; sy < samples; ++sy) {
                for (int sx = 0; sx < samples; ++sx) {
                    const int column = crop_left + static_cast<int>(sample_at(u, sx) * scale);
                    const int row = static_cast<int>(sample_at(v, sy) * scale);
                    sum += trails[pixel_index(column, row)];
                }
            }
            const float light = std::min(1.0F, sum / (samples * samples) * gain);
            const float cx = (static_cast<float>(u) + 0.5F) / static_cast<float>(size) - 0.5F;
            const float cy = (static_cast<float>(v) + 0.5F) / static_cast<float>(size) - 0.5F;
            const float haze = std::min(1.0F, std::sqrt(cx * cx + cy * cy) * 0.9F);
            const auto mix = [&](float back, float glow_part, float star_part) {
                const float base = back + (glow_part - back) * haze;
                return static_cast<std::uint8_t>(
                    std::lround(std::clamp(base + (star_part - base) * light, 0.0F, 255.0F)));
            };
            std::uint8_t* pixel = &rgba[(static_cast<std::size_t>(v) * size + u) * 4];
            pixel[0] = mix(background.red, glow.red, star.red);
            pixel[1] = mix(background.green, glow.green, star.green);
            pixel[2] = mix(background.blue, glow.blue, star.blue);
            pixel[3] = static_cast<std::uint8_t>(
                std::lround(255 * inside_rounded_square(static_cast<float>(u) + 0.5F,
                                                        static_cast<float>(v) + 0.5F,
                                                        static_cast<float>(size))));
        }
    }
    return rgba;
}

}  // namespace

StarFieldIcon::StarFieldIcon() : trails_(star_trails()) {}

std::vector<std::uint8_t> StarFieldIcon::rgba(int size_px) const {
    return icon_pixels(trails_, size_px);
}

}  // namespace stars
