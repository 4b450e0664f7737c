#include "platform/web/web_output.hpp"

#include <emscripten.h>

#include <cstddef>
#include <span>

#include "common/pc/palette.hpp"
#include "platform/web/web_keys.hpp"

namespace platform {

namespace {

// The canvas takes the picture's width (320, or 640 in the two-colour and the
// 80-column text modes); the page's style keeps it at 4:3 whatever it is.
EM_JS(void, web_put_picture,
      (const std::uint8_t* rgba, int width, int height, int left, int top, int right, int bottom), {
          if (Module.starsCanvas.width != width) {
              Module.starsCanvas.width = width;
              postMessage({width : width});
          }
          const pixels = new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4);
          Module.starsContext.putImageData(new ImageData(pixels, width, height), 0, 0, left, top,
                                           right - left, bottom - top);
      });

// The number of the animation frame that the last sleep woke at.
EM_JS(int, web_animation_frame, (), { return Module.starsFrames; });

// The run waits for the page's canvas before it draws or takes keys.
EM_ASYNC_JS(void, web_wait_for_canvas, (), { await Module.starsCanvasArrived; });

// One key from the page's queue: its place on the keyboard (KeyboardEvent's
// code), its character or name (key) and the modifiers held. False when the
// queue is empty.
EM_JS(int, web_next_key, (char* code, int code_size, char* key, int key_size, int* modifiers), {
    const press = Module.starsKeys && Module.starsKeys.shift();
    if (!press) {
        return 0;
    }
    stringToUTF8(press.code, code, code_size);
    stringToUTF8(press.key, key, key_size);
    HEAP32[modifiers >> 2] = press.modifiers;
    return 1;
});

// The picture's pixels in the palette's colours, the page's RGBA.
void to_rgba(std::span<const std::uint8_t> indices, std::span<std::uint8_t> rgba,
             const pc::PictureRect& rect, int width) {
    const pc::Palette& palette = pc::default_palette();
    for (int row = rect.top; row < rect.bottom; ++row) {
        for (int column = rect.left; column < rect.right; ++column) {
            const std::size_t at = static_cast<std::size_t>(row) * width + column;
            const pc::PaletteEntry& entry = palette[indices[at]];
            const std::uint32_t argb = pc::argb_of(entry);
            rgba[at * 4] = static_cast<std::uint8_t>(argb >> 16U);
            rgba[at * 4 + 1] = static_cast<std::uint8_t>(argb >> 8U);
            rgba[at * 4 + 2] = static_cast<std::uint8_t>(argb);
            rgba[at * 4 + 3] = 0xFF;
        }
    }
}

int area(const pc::PictureRect& rect) {
    return (rect.right - rect.left) * (rect.bottom - rect.top);
}

}  // namespace

bool WebOutput::open(std::string& /*why_not*/) {
    web_wait_for_canvas();
    return true;
}

// The sleeps end at animation frames, one every 16.7 ms at 60 Hz: half of
// that makes every animation frame after a change draw it (a whole frame's
// period would miss the frames that come a little early).
std::chrono::nanoseconds WebOutput::refresh_period() const {
    return std::chrono::nanoseconds{8'333'333};
}

// The paced display's refreshes are half an animation frame apart, and the
// animation frames not quite even: a second refresh within one frame leaves
// its changes to the next.
void WebOutput::present(pc::ScreenMemory& screen) {
    screen_ = &screen;
    const int frame = web_animation_frame();
    if (frame == presented_frame_) {
        return;
    }
    presented_frame_ = frame;
    draw_changes(screen);
}

void WebOutput::draw_changes(pc::ScreenMemory& screen) {
    screen.take_changes(changes_);
    if (changes_.empty()) {
        return;
    }
    const int width = screen.picture_width_px();
    if (width != width_px_) {
        draw_all(screen);
        return;
    }
    screen.draw_picture(indices_, changes_);
    for (const pc::PictureRect& change : changes_) {
        to_rgba(indices_, rgba_, change, width);
    }
    // Each putImageData has its cost besides its pixels: many small rectangles
    // go as one whole picture once they cover a good part of it.
    constexpr int rect_cost_px = 2'000;
    int cost_px = 0;
    for (const pc::PictureRect& change : changes_) {
        cost_px += area(change) + rect_cost_px;
    }
    if (cost_px >= width * pc::ScreenMemory::height_px) {
        web_put_picture(rgba_.data(), width, pc::ScreenMemory::height_px, 0, 0, width,
                        pc::ScreenMemory::height_px);
        return;
    }
    for (const pc::PictureRect& change : changes_) {
        web_put_picture(rgba_.data(), width, pc::ScreenMemory::height_px, change.left, change.top,
                        change.right, change.bottom);
    }
}

void WebOutput::draw_all(const pc::ScreenMemory& screen) {
    width_px_ = screen.picture_width_px();
    screen.draw_picture(indices_);
    rgba_.assign(indices_.size() * 4, 0);
    const pc::PictureRect whole{0, 0, width_px_, pc::ScreenMemory::height_px};
    to_rgba(indices_, rgba_, whole, width_px_);
    web_put_picture(rgba_.data(), width_px_, pc::ScreenMemory::height_px, 0, 0, width_px_,
                    pc::ScreenMemory::height_px);
}

void WebOutput::show_last_picture() {
    if (screen_ != nullptr) {
        draw_changes(*screen_);
    }
}

bool WebOutput::take_input(pc::KeyBuffer& keys, const pc::ScreenMemory& /*screen*/) {
    take_keys(keys);
    return true;
}

void WebOutput::take_keys(pc::KeyBuffer& keys) {
    constexpr int name_size = 32;
    char code[name_size];
    char key[name_size];
    int modifiers = 0;
    while (web_next_key(code, name_size, key, name_size, &modifiers) != 0) {
        if (std::optional<std::string> text = web_key_text(code, key, modifiers)) {
            keys.push(std::move(*text));
        }
    }
}

}  // namespace platform
