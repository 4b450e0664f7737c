// A Wayland compositor of the test's own: Weston with a runtime directory and
// socket of its own, ended by its process id. Nested: its x11 backend in an
// Xvfb of its own, with a keyboard and a pointer, its output a window of that
// server (its screenshot is the compositor's picture). Without a seat: its
// headless backend drawing with pixman, no keyboard and no pointer at all.
// The kiosk shell shows every window over the whole output, without a frame.
#pragma once

#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "temp_directory.hpp"
#include "xvfb_server.hpp"

namespace stars_test {

enum class WestonBackend { nested_in_xvfb, headless_without_seat };

class WestonServer {
  public:
    static constexpr int output_width_px = 800;
    static constexpr int output_height_px = 600;

    // Nothing, with the reason in `why_not`, when the compositor did not come up.
    static std::unique_ptr<WestonServer> start(std::string& why_not, WestonBackend backend);
    ~WestonServer();
    WestonServer(const WestonServer&) = delete;
    WestonServer& operator=(const WestonServer&) = delete;

    // The test's own environment without any display or SDL video driver,
    // with WAYLAND_DISPLAY and XDG_RUNTIME_DIR naming this compositor.
    [[nodiscard]] std::vector<std::string> environment() const;
    // The compositor's output as the nested server shows it; nothing headless.
    [[nodiscard]] std::optional<Screenshot> screenshot() const;

  private:
    WestonServer() = default;
    test_support::TempDirectory runtime_directory_{"stars-weston"};
    std::unique_ptr<XvfbServer> xvfb_;
    pid_t pid_ = -1;
};

}  // namespace stars_test
