#include "test_sandbox.hpp"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

namespace test_support {

namespace {

// The whole of a small file of /proc; empty when it cannot be read (the
// process has ended, or is another user's).
std::string read_all(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Whether the null-separated entries of /proc/N/environ hold `entry`.
bool holds_entry(std::string_view environment, std::string_view entry) {
    while (!environment.empty()) {
        const std::size_t end = environment.find('\0');
        if (environment.substr(0, end) == entry) {
            return true;
        }
        environment =
            end == std::string_view::npos ? std::string_view{} : environment.substr(end + 1);
    }
    return false;
}

}  // namespace

std::vector<pid_t> processes_whose_environment_holds(std::initializer_list<std::string> entries) {
    std::vector<pid_t> found;
    std::error_code error;
    for (const auto& process : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = process.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        const std::string environment = read_all("/proc/" + name + "/environ");
        if (std::ranges::any_of(entries, [&](const std::string& entry) {
                return holds_entry(environment, entry);
            })) {
            found.push_back(static_cast<pid_t>(std::stol(name)));
        }
    }
    return found;
}

namespace {

class ProcessSandbox {
  public:
    ProcessSandbox() : owner_(getpid()) {
        std::string pattern = "/tmp/kaldover-test-sandbox-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("mkdtemp failed for the test sandbox");
        }
        root_ = pattern;
        const struct {
            const char* variable;
            const char* folder;
        } folders[] = {
            {"HOME", "home"},
            {"XDG_CONFIG_HOME", "config"},
            {"XDG_CACHE_HOME", "cache"},
            {"XDG_DATA_HOME", "data"},
            {"XDG_STATE_HOME", "state"},
            {"XDG_RUNTIME_DIR", "runtime"},
        };
        for (const auto& f : folders) {
            const std::string path = root_ + "/" + f.folder;
            if (mkdir(path.c_str(), 0700) != 0) {
                throw std::runtime_error("mkdir failed for the test sandbox: " + path);
            }
            setenv(f.variable, path.c_str(), 1);
        }
        setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
    }
    ~ProcessSandbox() {
        // A child forked without exec that exits through exit() runs this
        // too: the folder is the test process's, which still uses it.
        if (getpid() != owner_) {
            return;
        }
        end_what_still_runs();
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    ProcessSandbox(const ProcessSandbox&) = delete;
    ProcessSandbox& operator=(const ProcessSandbox&) = delete;

    [[nodiscard]] const std::string& root() const { return root_; }

  private:
    // A program that put itself in the background (a terminal multiplexer's
    // server, a bus daemon) outlives the child of the test that started it,
    // and the test cannot reach it by that child's pid. Every process that
    // still has this sandbox's HOME or runtime directory when the test process
    // ends, and a moment later (one that was told to end may still be on its
    // way), is ended and named on standard error: no run leaves anything
    // behind, and a test that would have is seen.
    void end_what_still_runs() const {
        using namespace std::chrono_literals;
        const auto grace_ends = std::chrono::steady_clock::now() + 1s;
        std::vector<pid_t> found = still_running();
        while (!found.empty() && std::chrono::steady_clock::now() < grace_ends) {
            std::this_thread::sleep_for(20ms);
            found = still_running();
        }
        for (int round = 0; round < 20 && !found.empty(); ++round) {
            for (const pid_t pid : found) {
                std::string program = read_all("/proc/" + std::to_string(pid) + "/comm");
                if (!program.empty() && program.back() == '\n') {
                    program.pop_back();
                }
                if (kill(pid, SIGKILL) == 0) {
                    (void)std::fprintf(stderr,
                                       "test sandbox: %s (pid %d) still ran when the test process "
                                       "ended; ended it\n",
                                       program.c_str(), static_cast<int>(pid));
                }
            }
            std::this_thread::sleep_for(20ms);
            found = still_running();
        }
    }

    // The processes other than this one whose environment has the sandbox's
    // HOME or runtime directory.
    [[nodiscard]] std::vector<pid_t> still_running() const {
        std::vector<pid_t> found = processes_whose_environment_holds(
            {"HOME=" + root_ + "/home", "XDG_RUNTIME_DIR=" + root_ + "/runtime"});
        std::erase(found, owner_);
        return found;
    }

    pid_t owner_;
    std::string root_;
};

}  // namespace

const std::string& enter_sandbox() {
    static const ProcessSandbox sandbox;
    return sandbox.root();
}

}  // namespace test_support
