// The kiosk compositor cage with one client of the test's choosing: its x11
// backend in an Xvfb of its own (its output a window that fills that server's
// screen, so the root's screenshot is the compositor's picture), drawing with
// pixman, in a runtime directory of its own, ended by its process id.
// Run as root, it runs as nobody (cage's session is not meant for root), in a
// clean environment; the client's exit status is written by a shell around
// it, since cage ends with 0 whatever its client's status.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "temp_directory.hpp"
#include "xvfb_server.hpp"

namespace stars_test {

class CageServer {
  public:
    // wlroots' x11 backend makes its output window this size.
    static constexpr int output_width_px = 1024;
    static constexpr int output_height_px = 768;

    // Starts cage running `program`. Nothing, with the reason in `why_not`,
    // when a tool is missing ("not installed") or nothing could be started.
    static std::unique_ptr<CageServer> start(std::string& why_not, const std::string& program);
    ~CageServer();
    CageServer(const CageServer&) = delete;
    CageServer& operator=(const CageServer&) = delete;

    [[nodiscard]] std::optional<Screenshot> screenshot() const;
    // Key names as xdotool takes them, typed into cage's output window: it
    // covers the screen, which has no window manager, so the keys go to it.
    [[nodiscard]] bool send_keys(const std::string& keys) const;
    // The client's exit status as the shell gives it (128 + the signal of one
    // killed); nothing while it still runs at the end of `timeout`.
    [[nodiscard]] std::optional<int> client_status(std::chrono::milliseconds timeout) const;
    // Whether cage itself has ended (and is reaped) within `timeout`.
    [[nodiscard]] bool ended(std::chrono::milliseconds timeout);
    // What cage and its client wrote, for a failure's message.
    [[nodiscard]] std::string log() const;

  private:
    CageServer() = default;
    test_support::TempDirectory runtime_directory_{"stars-cage"};
    std::unique_ptr<XvfbServer> xvfb_;
    pid_t pid_ = -1;
};

}  // namespace stars_test
