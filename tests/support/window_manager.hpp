// A window manager on the test's own X server, its files in a directory of its
// own, ended by its process id: openbox (EWMH: full screen on request, frame
// extents), or twm (frames and title bars, no EWMH at all).
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>

#include "temp_directory.hpp"
#include "xvfb_server.hpp"

namespace stars_test {

enum class WindowManagerKind { openbox, twm };

class WindowManager {
  public:
    // Nothing, with the reason in `why_not`, when the window manager is
    // missing or did not take over the screen within a few seconds.
    static std::unique_ptr<WindowManager> start(
        const XvfbServer& server, std::string& why_not,
        WindowManagerKind kind = WindowManagerKind::openbox);
    ~WindowManager();
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

  private:
    WindowManager(pid_t pid, std::unique_ptr<test_support::TempDirectory> files)
        : pid_(pid), files_(std::move(files)) {}
    pid_t pid_ = -1;
    std::unique_ptr<test_support::TempDirectory> files_;
};

}  // namespace stars_test
