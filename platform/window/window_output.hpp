// The paced display's output in a window on the user's desktop
// (sdl_window.hpp), at the refresh rate of the display the window is on.
// PrintScreen writes the picture to a file of the current directory
// (screenshot.hpp). The window goes with the process: releasing it does
// nothing.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "common/pc/display_output.hpp"
#include "platform/window/sdl_video.hpp"
#include "platform/window/window_identity.hpp"

namespace platform {

class SdlWindow;

class WindowOutput final : public pc::DisplayOutput {
  public:
    // `video`: SDL's video as the check that chose the window left it; without
    // it the window starts it when it opens. `icon` draws the window's icon;
    // it is called once, after the window's first refresh, so that its few
    // milliseconds do not hold the first picture up.
    explicit WindowOutput(std::unique_ptr<SdlVideo> video = nullptr,
                          std::function<WindowIcon()> icon = {});
    ~WindowOutput() override;
    WindowOutput(const WindowOutput&) = delete;
    WindowOutput& operator=(const WindowOutput&) = delete;

    bool open(std::string& why_not) override;
    [[nodiscard]] std::chrono::nanoseconds refresh_period() const override;
    void present(const pc::ScreenFrame& frame) override;
    bool take_input(pc::KeyBuffer& keys, const pc::ScreenFrame& shown) override;
    void release() override {}

  private:
    std::unique_ptr<SdlVideo> video_;
    std::function<WindowIcon()> icon_;
    std::unique_ptr<SdlWindow> window_;
};

}  // namespace platform
