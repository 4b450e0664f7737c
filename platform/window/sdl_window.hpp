// The SDL2 window that shows the screen memory as a monitor would: at a 4:3
// aspect ratio, centred between black bars, with even pixels
// (picture_scaler.hpp). It draws only what changed, on a GPU where there is
// one (window_picture.hpp), and paces nothing itself: the paced display
// decides when a refresh is due (window_output.hpp).
#pragma once

#include <SDL.h>

#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/pc/key_buffer.hpp"
#include "common/pc/screen_frame.hpp"
#include "platform/window/sdl_keys.hpp"
#include "platform/window/sdl_video.hpp"
#include "platform/window/x11_window.hpp"

namespace platform {

class WindowPicture;
struct WindowIcon;

class SdlWindow {
  public:
    // The window on the display that `video` started. Nothing, with `why_not`,
    // when SDL cannot make it; SDL's video is stopped then.
    static std::unique_ptr<SdlWindow> open(std::unique_ptr<SdlVideo> video, std::string& why_not);
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    // The icon the desktop shows for the window (window_identity.hpp).
    void set_icon(const WindowIcon& icon);

    // One refresh of the display the window is on (60 Hz when it does not say).
    [[nodiscard]] std::chrono::nanoseconds refresh_period() const;

    // Takes every pending event once: keys into `keys`, Alt+Enter toggles
    // full screen once per press, the close button closes, and so does the
    // window's destruction by another client.
    void handle_events(pc::KeyBuffer& keys);
    [[nodiscard]] bool closed() const;
    // Whether PrintScreen was pressed since the last call.
    bool take_screenshot_request() { return std::exchange(screenshot_asked_, false); }

    // Draws the frame's changes, everything when the window needs it, and
    // nothing while the window is hidden or minimised (it is drawn whole once
    // shown).
    void present(const pc::ScreenFrame& frame);

  private:
    SdlWindow(std::unique_ptr<SdlVideo> video, SDL_Window* window,
              std::unique_ptr<WindowPicture> picture);
    void handle_window_event(const SDL_WindowEvent& event);
    void handle_key_press(const SDL_KeyboardEvent& event, pc::KeyBuffer& keys);
    void toggle_full_screen();
    [[nodiscard]] bool visible() const;

    std::unique_ptr<SdlVideo> video_;  // stopped after the window is gone
    SDL_Window* window_ = nullptr;
    std::unique_ptr<WindowPicture> picture_;
    bool redraw_needed_ = true;
    bool pointer_hidden_ = false;
    KeyTranslation key_translation_;
    bool screenshot_asked_ = false;
    bool covers_display_ = false;  // full screen without a window manager
    SDL_Rect windowed_{};          // where the window was before it covered the display
    FrameShift frame_shift_;       // what the window manager's frame adds to a move
    bool closed_ = false;
};

}  // namespace platform
