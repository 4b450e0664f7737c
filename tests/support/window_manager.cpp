#include "window_manager.hpp"

#include <unistd.h>

#include <chrono>
#include <thread>
#include <vector>

#include "silenced_start.hpp"
#include "wait_for_exit.hpp"

namespace stars_test {

namespace {

using namespace std::chrono_literals;

// An EWMH window manager names its own window on the root window once it runs;
// twm, which names nothing, makes its icon manager's window once it has taken
// the screen's window management.
bool manages_the_screen(const XvfbServer& server, WindowManagerKind kind) {
    if (kind == WindowManagerKind::twm) {
        const std::optional<std::string> tree =
            shell_output("xwininfo -root -tree", server.environment(), 5s);
        return tree && tree->find("\"TWM Icon Manager\"") != std::string::npos;
    }
    const std::optional<std::string> check =
        shell_output("xprop -root _NET_SUPPORTING_WM_CHECK", server.environment(), 5s);
    return check && check->find("window id") != std::string::npos;
}

}  // namespace

std::unique_ptr<WindowManager> WindowManager::start(const XvfbServer& server, std::string& why_not,
                                                    WindowManagerKind kind) {
    const bool twm = kind == WindowManagerKind::twm;
    const std::string program = twm ? "twm" : "openbox";
    if (!on_path(program) || !on_path("xprop") || !on_path("xwininfo")) {
        why_not = program + ", xprop and xwininfo are needed (scripts/setup-debian installs them)";
        return nullptr;
    }
    auto files = std::make_unique<test_support::TempDirectory>("stars-window-manager");
    std::vector<std::string> environment = server.environment();
    // Its log goes to the cache folder, which is not the user's here; twm
    // finds no .twmrc in this home and takes the system's.
    environment.push_back("XDG_CACHE_HOME=" + files->path());
    environment.push_back("XDG_CONFIG_HOME=" + files->path());
    environment.push_back("HOME=" + files->path());
    const std::vector<std::string> argv =
        twm ? std::vector<std::string>{"twm"} : std::vector<std::string>{"openbox", "--sm-disable"};
    const pid_t pid = test_support::start_silenced(argv, environment);
    if (pid < 0) {
        why_not = "fork failed";
        return nullptr;
    }
    std::unique_ptr<WindowManager> manager(new WindowManager(pid, std::move(files)));
    for (int tries = 0; tries < 100; ++tries) {
        if (manages_the_screen(server, kind)) {
            return manager;
        }
        std::this_thread::sleep_for(50ms);
    }
    why_not = program + " did not take over the screen within 5 s";
    return nullptr;
}

WindowManager::~WindowManager() {
    test_support::stop_child(pid_);
}

}  // namespace stars_test
