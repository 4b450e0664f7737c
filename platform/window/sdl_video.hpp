// SDL's video, started on a driver that shows windows, for as long as the
// object lives: started once, for the check that chooses the window, and kept
// for the window itself. Where no check was made, the window starts it.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "platform/window/drawing_choice.hpp"

namespace platform {

class SdlVideo {
  public:
    // Nothing when no window can be shown: no display is set
    // (display_environment.hpp), the descriptors a window needs cannot be had
    // under the limit (named in the line: without them SDL would fail halfway,
    // in words that name the display), the X server refused the program's own
    // connection where SDL could go nowhere else (x11_server_hold.hpp), SDL
    // cannot start, or it fell back on an invisible driver that the user did
    // not ask for through SDL_VIDEODRIVER (without a display SDL quietly picks
    // one that shows nothing and has no keyboard), or crashed as it started in
    // a child process (a Wayland compositor without a seat;
    // video_start_trial.hpp). `why_not` then tells why, in the words of the
    // line on standard error. The way of drawing is chosen before SDL's video
    // starts here (drawing_choice.hpp), and SDL's video is started here once
    // and kept for the window, with no session bus of its own
    // (session_bus.hpp).
    static std::unique_ptr<SdlVideo> start(std::string& why_not);
    ~SdlVideo();
    SdlVideo(const SdlVideo&) = delete;
    SdlVideo& operator=(const SdlVideo&) = delete;

    [[nodiscard]] const DrawingChoice& drawing() const { return drawing_; }

  private:
    explicit SdlVideo(DrawingChoice drawing) : drawing_(std::move(drawing)) {}

    DrawingChoice drawing_;
};

}  // namespace platform
