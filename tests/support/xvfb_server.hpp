// An X server of the test's own: Xvfb on a display that it picks free itself
// (-displayfd), ended by its process id, and the X tools the window tests use.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace stars_test {

// Whether `program` is found on PATH.
bool on_path(std::string_view program);

// What the server does when its last client leaves. Xvfb and Xorg reset by
// default, as a kiosk's or xinit's server does; the tests keep it running
// (-noreset) unless they are about that reset.
enum class LastClientLeaves { server_keeps_running, server_resets };

class XvfbServer {
  public:
    // Nothing, with the reason in `why_not`, when the server did not come up.
    // `screen` is Xvfb's WIDTHxHEIGHTxDEPTH.
    static std::unique_ptr<XvfbServer> start(
        std::string& why_not, const std::string& screen = "1280x1024x24",
        LastClientLeaves last_client = LastClientLeaves::server_keeps_running);
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // ":N"
    [[nodiscard]] const std::string& display() const { return display_; }
    [[nodiscard]] pid_t pid() const { return pid_; }
    // The test's own environment without any display or SDL video driver, with
    // DISPLAY naming this server.
    [[nodiscard]] std::vector<std::string> environment() const;

  private:
    XvfbServer(pid_t pid, std::string display) : pid_(pid), display_(std::move(display)) {}
    pid_t pid_ = -1;
    std::string display_;
};

// The test's own environment without DISPLAY, WAYLAND_DISPLAY and SDL_VIDEODRIVER.
std::vector<std::string> environment_without_display();

// A window's picture, 8 bits per channel.
struct Screenshot {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;

    [[nodiscard]] bool is_white(int x, int y) const;
    [[nodiscard]] bool is_black(int x, int y) const;
};

// Runs a shell command line with `environment`; its standard output, or
// nothing when it failed.
std::optional<std::string> shell_output(const std::string& command,
                                        const std::vector<std::string>& environment,
                                        std::chrono::milliseconds timeout);

// `window` is a window's id, or "root" for the whole screen.
std::optional<Screenshot> take_screenshot(const XvfbServer& server, const std::string& window);

// The pixels of a picture file that ImageMagick reads (a PNG).
std::optional<Screenshot> read_picture(const std::string& path);

// The first window of process `pid`, looked for again and again until `timeout`.
std::optional<std::string> find_window(const XvfbServer& server, pid_t pid,
                                       std::chrono::milliseconds timeout);

bool window_exists(const XvfbServer& server, const std::string& window);

struct WindowSize {
    int width = 0;
    int height = 0;
    friend bool operator==(const WindowSize&, const WindowSize&) = default;
};

// The size of the window's own area, without a window manager's frame.
std::optional<WindowSize> window_size(const XvfbServer& server, const std::string& window);

}  // namespace stars_test
