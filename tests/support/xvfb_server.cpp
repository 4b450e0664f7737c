#include "xvfb_server.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <thread>

#include "child_process.hpp"
#include "test_sandbox.hpp"
#include "wait_for_exit.hpp"

namespace stars_test {

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Reads the display number that Xvfb writes to `fd` once it is ready.
std::optional<int> read_display_number(int fd, std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    std::string text;
    while (text.find('\n') == std::string::npos) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd ready{fd, POLLIN, 0};
        if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0) {
            return std::nullopt;
        }
        char buffer[32];
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got <= 0) {
            return std::nullopt;
        }
        text.append(buffer, static_cast<std::size_t>(got));
    }
    return std::atoi(text.c_str());
}

}  // namespace

bool on_path(std::string_view program) {
    const char* path = std::getenv("PATH");
    std::string_view folders = path != nullptr ? path : "/usr/bin:/bin";
    while (!folders.empty()) {
        const std::size_t colon = folders.find(':');
        const std::string candidate =
            std::string(folders.substr(0, colon)) + "/" + std::string(program);
        if (access(candidate.c_str(), X_OK) == 0) {
            return true;
        }
        folders = colon == std::string_view::npos ? std::string_view{} : folders.substr(colon + 1);
    }
    return false;
}

std::unique_ptr<XvfbServer> XvfbServer::start(std::string& why_not, const std::string& screen,
                                              LastClientLeaves last_client) {
    (void)test_support::enter_sandbox();
    int ready_pipe[2] = {-1, -1};
    if (pipe2(ready_pipe, O_CLOEXEC) != 0) {
        why_not = "no pipe";
        return nullptr;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(ready_pipe[1], 3);
        const int null_fd = open("/dev/null", O_RDWR);
        dup2(null_fd, STDIN_FILENO);
        dup2(null_fd, STDOUT_FILENO);
        dup2(null_fd, STDERR_FILENO);
        const char* reset = last_client == LastClientLeaves::server_resets ? nullptr : "-noreset";
        execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", screen.c_str(), "-nolisten",
               "tcp", reset, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(ready_pipe[1]);
    if (pid < 0) {
        close(ready_pipe[0]);
        why_not = "fork failed";
        return nullptr;
    }
    const std::optional<int> number = read_display_number(ready_pipe[0], 10s);
    close(ready_pipe[0]);
    if (!number) {
        kill(pid, SIGKILL);
        (void)test_support::wait_for_exit(pid, 5s);
        why_not = "Xvfb did not report a display within 10 s";
        return nullptr;
    }
    return std::unique_ptr<XvfbServer>(new XvfbServer(pid, ":" + std::to_string(*number)));
}

XvfbServer::~XvfbServer() {
    test_support::stop_child(pid_);
}

std::vector<std::string> environment_without_display() {
    (void)test_support::enter_sandbox();
    std::vector<std::string> entries;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view text = *entry;
        const bool display_entry = text.starts_with("DISPLAY=") ||
                                   text.starts_with("WAYLAND_DISPLAY=") ||
                                   text.starts_with("SDL_VIDEODRIVER=");
        if (!display_entry) {
            entries.emplace_back(text);
        }
    }
    return entries;
}

std::vector<std::string> XvfbServer::environment() const {
    std::vector<std::string> entries = environment_without_display();
    entries.push_back("DISPLAY=" + display_);
    return entries;
}

bool Screenshot::is_white(int x, int y) const {
    const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 3;
    return rgb[at] >= 200 && rgb[at + 1] >= 200 && rgb[at + 2] >= 200;
}

bool Screenshot::is_black(int x, int y) const {
    const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 3;
    return rgb[at] <= 55 && rgb[at + 1] <= 55 && rgb[at + 2] <= 55;
}

std::optional<std::string> shell_output(const std::string& command,
                                        const std::vector<std::string>& environment,
                                        std::chrono::milliseconds timeout) {
    const test_support::RunResult result = test_support::run_program(
        {.argv = {"/bin/sh", "-c", command}, .environment = environment, .timeout = timeout});
    if (result.exit_status != 0) {
        return std::nullopt;
    }
    return result.output;
}

namespace {

std::optional<Screenshot> parse_ppm(const std::optional<std::string>& ppm) {
    if (!ppm) {
        return std::nullopt;
    }
    // "P6", width, height, 255, one blank, then the pixels; the header may hold
    // comments (convert puts the window's name there).
    std::size_t at = 0;
    const auto next_token = [&]() {
        std::string token;
        while (at < ppm->size()) {
            const char c = (*ppm)[at];
            if (c == '#') {
                at = ppm->find('\n', at);
                at = at == std::string::npos ? ppm->size() : at;
            } else if (std::isspace(static_cast<unsigned char>(c)) != 0) {
                if (!token.empty()) {
                    break;
                }
                ++at;
            } else {
                token += c;
                ++at;
            }
        }
        return token;
    };
    const std::string magic = next_token();
    Screenshot shot;
    shot.width = std::atoi(next_token().c_str());
    shot.height = std::atoi(next_token().c_str());
    const std::string max_value = next_token();
    if (magic != "P6" || max_value != "255" || shot.width <= 0 || shot.height <= 0) {
        return std::nullopt;
    }
    const std::size_t data_at = at + 1;
    const std::size_t size = static_cast<std::size_t>(shot.width) * shot.height * 3;
    if (ppm->size() < data_at + size) {
        return std::nullopt;
    }
    shot.rgb.assign(ppm->begin() + static_cast<std::ptrdiff_t>(data_at),
                    ppm->begin() + static_cast<std::ptrdiff_t>(data_at + size));
    return shot;
}

}  // namespace

std::optional<Screenshot> take_screenshot(const XvfbServer& server, const std::string& window) {
    const std::string which = window == "root" ? "-root" : "-id " + window;
    return parse_ppm(
        shell_output("xwd -silent " + which + " | convert xwd:- ppm:-", server.environment(), 10s));
}

std::optional<Screenshot> read_picture(const std::string& path) {
    return parse_ppm(
        shell_output("convert '" + path + "' ppm:-", environment_without_display(), 10s));
}

std::optional<std::string> find_window(const XvfbServer& server, pid_t pid,
                                       std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (Clock::now() < deadline) {
        const std::optional<std::string> found =
            shell_output("xdotool search --pid " + std::to_string(pid), server.environment(), 5s);
        if (found && !found->empty()) {
            return found->substr(0, found->find('\n'));
        }
        std::this_thread::sleep_for(100ms);
    }
    return std::nullopt;
}

bool window_exists(const XvfbServer& server, const std::string& window) {
    return shell_output("xwininfo -id " + window + " >/dev/null 2>&1", server.environment(), 5s)
        .has_value();
}

std::optional<WindowSize> window_size(const XvfbServer& server, const std::string& window) {
    const std::optional<std::string> info =
        shell_output("xwininfo -id " + window, server.environment(), 5s);
    if (!info) {
        return std::nullopt;
    }
    const auto field = [&](const std::string& name) {
        const std::size_t at = info->find("  " + name + ": ");
        return at == std::string::npos ? -1 : std::atoi(info->c_str() + at + name.size() + 4);
    };
    const WindowSize size{field("Width"), field("Height")};
    if (size.width < 0 || size.height < 0) {
        return std::nullopt;
    }
    return size;
}

}  // namespace stars_test
