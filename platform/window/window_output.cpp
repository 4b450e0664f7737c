#include "platform/window/window_output.hpp"

#include <unistd.h>

#include <utility>
#include <variant>

#include "common/printable.hpp"
#include "platform/runtime/posix_io.hpp"
#include "platform/window/screenshot.hpp"
#include "platform/window/sdl_window.hpp"

namespace platform {

namespace {

// A screenshot that cannot be written costs the run nothing but a line; the
// reason names a file, and is escaped as every diagnostic's outside text is.
void write_screenshot_file(const pc::ScreenFrame& shown) {
    const ScreenshotResult result = write_screenshot(shown);
    if (const auto* failed = std::get_if<ScreenshotFailed>(&result)) {
        (void)write_all(STDERR_FILENO, "stars: " + common::printable(failed->reason) + "\n");
    }
}

}  // namespace

WindowOutput::WindowOutput(std::unique_ptr<SdlVideo> video, std::function<WindowIcon()> icon)
    : video_(std::move(video)), icon_(std::move(icon)) {}

WindowOutput::~WindowOutput() = default;

bool WindowOutput::open(std::string& why_not) {
    if (video_ == nullptr) {
        video_ = SdlVideo::start(why_not);
        if (video_ == nullptr) {
            return false;
        }
    }
    window_ = SdlWindow::open(std::move(video_), why_not);
    return window_ != nullptr;
}

std::chrono::nanoseconds WindowOutput::refresh_period() const {
    return window_->refresh_period();
}

void WindowOutput::present(const pc::ScreenFrame& frame) {
    window_->present(frame);
    if (icon_) {
        window_->set_icon(std::exchange(icon_, nullptr)());
    }
}

bool WindowOutput::take_input(pc::KeyBuffer& keys, const pc::ScreenFrame& shown) {
    window_->handle_events(keys);
    if (window_->take_screenshot_request()) {
        write_screenshot_file(shown);
    }
    return !window_->closed();
}

}  // namespace platform
