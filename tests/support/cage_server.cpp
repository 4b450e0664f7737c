#include "cage_server.hpp"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <thread>
#include <vector>

#include "silenced_start.hpp"
#include "test_sandbox.hpp"
#include "wait_for_exit.hpp"

namespace stars_test {

namespace {

using namespace std::chrono_literals;

// nobody: cage and its client run as this user when the test runs as root.
constexpr uid_t session_user = 65534;

// Whether another user can run `program`: it and every folder above it are
// open to others. A build under root's home is not, and is run from a copy.
bool others_can_run(const std::filesystem::path& program) {
    struct stat status {};
    if (stat(program.c_str(), &status) != 0 || (status.st_mode & S_IXOTH) == 0) {
        return false;
    }
    for (std::filesystem::path folder = program.parent_path(); !folder.empty();
         folder = folder.parent_path()) {
        if (stat(folder.c_str(), &status) != 0 || (status.st_mode & S_IXOTH) == 0) {
            return false;
        }
        if (folder == folder.root_path()) {
            break;
        }
    }
    return true;
}

}  // namespace

std::unique_ptr<CageServer> CageServer::start(std::string& why_not, const std::string& program) {
    for (const char* tool : {"cage", "Xwayland", "Xvfb", "xwd", "convert", "xdotool"}) {
        if (!on_path(tool)) {
            why_not = std::string("the cage test needs ") + tool +
                      ", which is not installed (scripts/setup-debian installs it)";
            return nullptr;
        }
    }
    std::unique_ptr<CageServer> server(new CageServer());
    server->xvfb_ = XvfbServer::start(
        why_not, std::to_string(output_width_px) + "x" + std::to_string(output_height_px) + "x24");
    if (server->xvfb_ == nullptr) {
        return nullptr;
    }
    const std::string& runtime = server->runtime_directory_.path();
    const bool as_root = geteuid() == 0;
    if (chmod(runtime.c_str(), 0700) != 0 ||
        (as_root && chown(runtime.c_str(), session_user, session_user) != 0)) {
        why_not = "could not give the runtime directory " + runtime + " to the session's user";
        return nullptr;
    }
    std::string client = program;
    if (as_root && !others_can_run(program)) {
        const std::string name = std::filesystem::path(program).filename();
        server->runtime_directory_.install(program, name);
        client = server->runtime_directory_ / name;
    }
    const char* path = std::getenv("PATH");
    std::vector<std::string> argv;
    if (as_root) {
        argv = {"setpriv", "--reuid=" + std::to_string(session_user),
                "--regid=" + std::to_string(session_user), "--clear-groups"};
    }
    // A clean environment: the sandbox's folders are the test user's alone.
    // The bus stays out of reach, as the sandbox keeps it for every program.
    const std::vector<std::string> environment{
        "PATH=" + std::string(path != nullptr ? path : "/usr/bin:/bin"),
        "DISPLAY=" + server->xvfb_->display(),
        "XDG_RUNTIME_DIR=" + runtime,
        "HOME=" + runtime,
        "DBUS_SESSION_BUS_ADDRESS=disabled:",
        "WLR_BACKENDS=x11",
        "WLR_RENDERER=pixman",
        "SDL_VIDEODRIVER=wayland"};
    argv.emplace_back("/usr/bin/env");
    argv.emplace_back("-i");
    argv.insert(argv.end(), environment.begin(), environment.end());
    // The outer shell becomes cage with its output in the log; the inner one
    // is cage's client, and writes the program's status once it ends.
    const std::string keep_log = R"(exec "$@" >"$XDG_RUNTIME_DIR/cage.log" 2>&1)";
    const std::string write_status = R"("$@"; echo $? >"$XDG_RUNTIME_DIR/status")";
    argv.insert(argv.end(), {"/bin/sh", "-c", keep_log, "sh", "cage", "--", "/bin/sh", "-c",
                             write_status, "sh", client});
    server->pid_ = test_support::start_silenced(argv, environment_without_display());
    if (server->pid_ < 0) {
        why_not = "fork failed";
        return nullptr;
    }
    return server;
}

CageServer::~CageServer() {
    if (pid_ > 0) {
        test_support::stop_child(pid_);
    }
    // What cage started is not this process's child: it is ended by its pid
    // once it has had a moment to follow cage.
    const std::string entry = "XDG_RUNTIME_DIR=" + runtime_directory_.path();
    const auto processes_left = [&entry] {
        return test_support::processes_whose_environment_holds({entry});
    };
    const auto grace_ends = std::chrono::steady_clock::now() + 2s;
    std::vector<pid_t> left = processes_left();
    while (!left.empty() && std::chrono::steady_clock::now() < grace_ends) {
        std::this_thread::sleep_for(20ms);
        left = processes_left();
    }
    for (int round = 0; round < 50 && !left.empty(); ++round) {
        for (const pid_t pid : left) {
            kill(pid, SIGKILL);
        }
        std::this_thread::sleep_for(20ms);
        left = processes_left();
    }
}

std::optional<Screenshot> CageServer::screenshot() const {
    return take_screenshot(*xvfb_, "root");
}

bool CageServer::send_keys(const std::string& keys) const {
    return shell_output("xdotool key " + keys, xvfb_->environment(), 5s).has_value();
}

std::optional<int> CageServer::client_status(std::chrono::milliseconds timeout) const {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        const std::string status = runtime_directory_.read("status");
        if (!status.empty() && status.back() == '\n') {
            return std::atoi(status.c_str());
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return std::nullopt;
        }
        std::this_thread::sleep_for(20ms);
    }
}

bool CageServer::ended(std::chrono::milliseconds timeout) {
    if (pid_ > 0 && test_support::wait_for_exit(pid_, timeout).has_value()) {
        pid_ = -1;
    }
    return pid_ < 0;
}

std::string CageServer::log() const {
    return runtime_directory_.read("cage.log");
}

}  // namespace stars_test
