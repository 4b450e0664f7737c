#include "platform/web/web_output.hpp"

#include <cstddef>
#include <span>

#include "common/pc/palette.hpp"
#include "platform/web/web_bridge.hpp"
#include "platform/web/web_keys.hpp"

namespace platform {

namespace {

// The picture's pixels in the palette's colours, the page's RGBA.
void to_rgba(std::span<const std::uint8_t> indices, std::span<std::uint8_t> rgba,
             const pc::PictureRect& rect, int width) {
    const auto& colours = pc::palette_colours();
    for (int row = rect.top; row < rect.bottom; ++row) {
        for (int column = rect.left; column < rect.right; ++column) {
            const std::size_t at = static_cast<std::size_t>(row) * width + column;
            const pc::Colour colour = colours[indices[at]];
            rgba[at * 4] = colour.red;
            rgba[at * 4 + 1] = colour.green;
            rgba[at * 4 + 2] = colour.blue;
            rgba[at * 4 + 3] = 0xFF;
        }
    }
}

int area(const pc::PictureRect& rect) {
    return (rect.right - rect.left) * (rect.bottom - rect.top);
}

void put(std::span<const std::uint8_t> rgba, int width, const pc::PictureRect& rect) {
    stars_put_picture(rgba.data(), width, pc::ScreenMemory::height_px, rect.left, rect.top,
                      rect.right, rect.bottom);
}

}  // namespace

bool WebOutput::open(std::string& /*why_not*/) {
    stars_wait_for_canvas();
    return true;
}

std::chrono::nanoseconds WebOutput::refresh_period() const {
    return std::chrono::nanoseconds{16'666'667};
}

// The sleeps end at animation frames: a picture put on the canvas goes to the
// screen at the next one, so one picture a frame is all that is seen.
std::optional<long> WebOutput::picture_signal() const {
    return stars_animation_frame();
}

void WebOutput::present(const pc::ScreenFrame& frame) {
    if (frame.width_px != width_px_) {
        draw_all(frame);
        return;
    }
    if (frame.changes.empty()) {
        return;
    }
    for (const pc::PictureRect& change : frame.changes) {
        to_rgba(frame.indices, rgba_, change, width_px_);
    }
    // Each putImageData has its cost besides its pixels: many small rectangles
    // go as one whole picture once they cover a good part of it.
    constexpr int rect_cost_px = 2'000;
    int cost_px = 0;
    for (const pc::PictureRect& change : frame.changes) {
        cost_px += area(change) + rect_cost_px;
    }
    if (cost_px >= area(frame.area())) {
        put(rgba_, width_px_, frame.area());
        return;
    }
    for (const pc::PictureRect& change : frame.changes) {
        put(rgba_, width_px_, change);
    }
}

void WebOutput::draw_all(const pc::ScreenFrame& frame) {
    width_px_ = frame.width_px;
    rgba_.assign(frame.indices.size() * 4, 0);
    to_rgba(frame.indices, rgba_, frame.area(), width_px_);
    put(rgba_, width_px_, frame.area());
}

bool WebOutput::take_input(pc::KeyBuffer& keys, const pc::ScreenFrame& /*shown*/) {
    constexpr int name_size = 32;
    char code[name_size];
    char key[name_size];
    int modifiers = 0;
    while (stars_next_key(code, name_size, key, name_size, &modifiers) != 0) {
        if (std::optional<std::string> text = web_key_text(code, key, modifiers)) {
            keys.push(std::move(*text));
        }
    }
    return true;
}

}  // namespace platform
