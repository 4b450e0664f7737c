#include "platform/window/video_start_trial.hpp"

#include <SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <string_view>

#include "common/text.hpp"
#include "platform/runtime/posix_io.hpp"
#include "platform/window/standard_error_capture.hpp"

namespace platform {

namespace {

// The child's line, written once SDL's start returned: without it the child
// crashed on the way, whether a signal ended it or a sanitizer's handler made
// that an exit status.
constexpr std::string_view survived_line = "survived\n";

// How a child that did not say it survived ended.
std::string crash_of(int status) {
    if (WIFSIGNALED(status)) {
        const char* name = sigabbrev_np(WTERMSIG(status));
        return name != nullptr ? "SIG" + std::string(name)
                               : "signal " + std::to_string(WTERMSIG(status));
    }
    return "exit status " + std::to_string(WEXITSTATUS(status));
}

constexpr std::chrono::seconds trial_timeout{3};

}  // namespace

bool video_start_may_crash(const DisplayEnvironment& environment) {
    if (!environment.video_driver.empty()) {
        return !common::equal_ignoring_case(environment.video_driver, "x11");
    }
    return driver_to_ask_for(environment) != "x11";
}

std::string crash_of_video_start() {
    int pipe_fds[2] = {-1, -1};
    if (pipe2(pipe_fds, O_CLOEXEC) != 0) {
        return {};
    }
    // What the child's libraries say: the user's to read only when the child
    // crashed. Where it survives, the same start here says it again.
    const int child_errors = new_memory_file();
    const pid_t child = fork();
    if (child == 0) {
        close(pipe_fds[0]);
        if (child_errors >= 0) {
            (void)dup2(child_errors, STDERR_FILENO);
        }
        (void)SDL_InitSubSystem(SDL_INIT_VIDEO);
        (void)write(pipe_fds[1], survived_line.data(), survived_line.size());
        _exit(0);  // no exit handlers: they belong to the parent
    }
    close(pipe_fds[1]);
    if (child < 0) {
        close(pipe_fds[0]);
        if (child_errors >= 0) {
            close(child_errors);
        }
        return {};
    }
    std::string text;
    bool ended = false;
    const auto deadline = std::chrono::steady_clock::now() + trial_timeout;
    while (!ended) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd ready{pipe_fds[0], POLLIN, 0};
        if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) == 0) {
            break;
        }
        char buffer[64];
        const ssize_t got = read(pipe_fds[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        ended = got <= 0;
        if (got > 0) {
            text.append(buffer, static_cast<std::size_t>(got));
        }
    }
    close(pipe_fds[0]);
    if (!ended) {
        kill(child, SIGKILL);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    const bool crashed = ended && !text.starts_with(survived_line);
    if (child_errors >= 0) {
        if (crashed) {
            (void)write_all(STDERR_FILENO, memory_file_text(child_errors));
        }
        close(child_errors);
    }
    if (!crashed) {
        return {};  // survived, or killed here: too slow, not crashed
    }
    return crash_of(status);
}

}  // namespace platform
