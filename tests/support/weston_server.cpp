#include "weston_server.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

#include "child_process.hpp"
#include "silenced_start.hpp"
#include "wait_for_exit.hpp"

namespace stars_test {

namespace {

using namespace std::chrono_literals;

constexpr const char* socket_name = "stars-test";

}  // namespace

std::unique_ptr<WestonServer> WestonServer::start(std::string& why_not, WestonBackend backend) {
    std::unique_ptr<WestonServer> server(new WestonServer());
    chmod(server->runtime_directory_.path().c_str(), 0700);
    std::vector<std::string> argv{"weston",
                                  std::string("--socket=") + socket_name,
                                  "--shell=kiosk-shell.so",
                                  "--idle-time=0",
                                  "--width=" + std::to_string(output_width_px),
                                  "--height=" + std::to_string(output_height_px)};
    std::vector<std::string> environment = environment_without_display();
    if (backend == WestonBackend::nested_in_xvfb) {
        server->xvfb_ = XvfbServer::start(why_not, std::to_string(output_width_px) + "x" +
                                                       std::to_string(output_height_px) + "x24");
        if (server->xvfb_ == nullptr) {
            return nullptr;
        }
        argv.emplace_back("--backend=x11-backend.so");
        environment = server->xvfb_->environment();
    } else {
        argv.emplace_back("--backend=headless-backend.so");
        argv.emplace_back("--use-pixman");
    }
    environment.push_back("XDG_RUNTIME_DIR=" + server->runtime_directory_.path());
    const std::string log = server->runtime_directory_ / "weston.log";
    argv.push_back("--log=" + log);

    const pid_t pid = test_support::start_silenced(argv, environment);
    if (pid < 0) {
        why_not = "fork failed";
        return nullptr;
    }
    server->pid_ = pid;
    // The socket is there once the compositor takes clients; its shell's own
    // clients are started by then.
    const std::string socket = server->runtime_directory_ / socket_name;
    for (int tries = 0; tries < 100; ++tries) {
        if (std::filesystem::exists(socket)) {
            return server;
        }
        std::this_thread::sleep_for(100ms);
    }
    why_not = "weston did not make its socket within 10 s (its log: " + log + ")";
    return nullptr;
}

WestonServer::~WestonServer() {
    if (pid_ > 0) {
        test_support::stop_child(pid_);
    }
}

std::vector<std::string> WestonServer::environment() const {
    std::vector<std::string> entries = environment_without_display();
    entries.push_back(std::string("WAYLAND_DISPLAY=") + socket_name);
    entries.push_back("XDG_RUNTIME_DIR=" + runtime_directory_.path());
    return test_support::merged_environment(entries);
}

std::optional<Screenshot> WestonServer::screenshot() const {
    if (xvfb_ == nullptr) {
        return std::nullopt;
    }
    return take_screenshot(*xvfb_, "root");
}

}  // namespace stars_test
