// The SDL2 window that shows the screen memory as a monitor would: at a 4:3
// aspect ratio, centred between black bars, with even pixels (nearest-
// neighbour scaling to a whole multiple, then a smooth scale to the window).
// It draws through SDL's software renderer without an OpenGL framebuffer,
// which costs a fraction of what the default path costs, and paces nothing
// itself: the display decides when a refresh is due.
#pragma once

#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/screen/key_buffer.hpp"
#include "platform/screen/screen_memory.hpp"
#include "platform/screen/sdl_keys.hpp"

namespace platform {

class SdlWindow {
  public:
    // Nothing when no window can be shown: no display is set (display_environment.hpp),
    // SDL cannot start, or it fell back on an invisible driver that the user did
    // not ask for through SDL_VIDEODRIVER (without a display SDL quietly picks one
    // that shows nothing and has no keyboard). `why_not` then tells why, in the
    // words of the line on standard error.
    static std::unique_ptr<SdlWindow> open(std::string* why_not = nullptr);
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    // One refresh of the display the window is on (60 Hz when it does not say).
    [[nodiscard]] std::chrono::nanoseconds refresh_period() const;

    // Takes every pending event once: keys into `keys`, Alt+Enter toggles
    // full screen once per press, the close button closes, and so does the
    // window's destruction by another client.
    void handle_events(KeyBuffer& keys);
    [[nodiscard]] bool closed() const;
    // Whether PrintScreen was pressed since the last call.
    bool take_screenshot_request() { return std::exchange(screenshot_asked_, false); }

    // Draws `screen` when it changed or the window needs it, and never while
    // the window is hidden or minimised.
    void present(const ScreenMemory& screen);

  private:
    SdlWindow(SDL_Window* window, SDL_Renderer* renderer);
    void handle_window_event(const SDL_WindowEvent& event);
    void handle_key_press(const SDL_KeyboardEvent& event, KeyBuffer& keys);
    void toggle_full_screen();
    [[nodiscard]] bool visible() const;
    bool prepare_textures(int picture_width_px, const SDL_Rect& viewport);
    void convert_picture(const ScreenMemory& screen);
    [[nodiscard]] SDL_Rect viewport() const;

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* picture_ = nullptr;   // the screen at its own size
    SDL_Texture* upscaled_ = nullptr;  // a whole multiple of it, at least the viewport
    int picture_width_px_ = 0;
    int upscaled_width_px_ = 0;
    int upscaled_height_px_ = 0;
    std::vector<std::uint8_t> indices_;
    std::vector<std::uint32_t> colours_;  // the palette as the texture's pixels
    std::uint64_t shown_version_ = 0;
    bool redraw_needed_ = true;
    KeyTranslation key_translation_;
    bool screenshot_asked_ = false;
    bool covers_display_ = false;  // full screen without a window manager
    SDL_Rect windowed_{};          // where the window was before it covered the display
    bool closed_ = false;
};

}  // namespace platform
