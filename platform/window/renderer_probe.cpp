#include "platform/window/renderer_probe.hpp"

#include <SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "common/text.hpp"

namespace platform {

namespace {

constexpr unsigned gl_renderer_name = 0x1F01;  // GL_RENDERER

bool same_ignoring_case(char a, char b) {
    return common::lower_case_byte(a) == common::lower_case_byte(b);
}

bool contains_ignoring_case(std::string_view text, std::string_view part) {
    return std::search(text.begin(), text.end(), part.begin(), part.end(), same_ignoring_case) !=
           text.end();
}

// The GL renderer string of the renderer just made current, or empty.
std::string gl_renderer_of_current_context() {
    using GetString = const unsigned char* (*)(unsigned int);
    if (SDL_GL_GetCurrentContext() == nullptr) {
        return {};
    }
    const auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* name = get_string != nullptr ? get_string(gl_renderer_name) : nullptr;
    return name != nullptr ? std::string(reinterpret_cast<const char*>(name)) : std::string{};
}

// The child's first line, written once SDL's start and the look at the
// renderer returned: without it the child crashed on the way, whether a signal
// ended it or a sanitizer's handler made that an exit status.
constexpr std::string_view survived_line = "survived\n";

// In the child: SDL's video started and, when `look_at_renderer`, the
// accelerated renderer of a hidden window, as its name and GL renderer string
// on two lines; nothing when there is none.
std::string look_at_accelerated_renderer(bool look_at_renderer) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0 || !look_at_renderer) {
        return {};
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || std::string_view(driver) == "offscreen" ||
        std::string_view(driver) == "dummy") {
        return {};
    }
    SDL_Window* window = SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 1,
                                          1, SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
    SDL_Renderer* renderer =
        window == nullptr
            ? nullptr
            : SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    if (renderer == nullptr) {
        return {};
    }
    const FoundRenderer found = describe(renderer);
    return found.name + "\n" + found.gl_renderer + "\n";
}

// How a child that did not say it survived ended.
std::string crash_of(int status) {
    if (WIFSIGNALED(status)) {
        const char* name = sigabbrev_np(WTERMSIG(status));
        return name != nullptr ? "SIG" + std::string(name)
                               : "signal " + std::to_string(WTERMSIG(status));
    }
    return "exit status " + std::to_string(WEXITSTATUS(status));
}

constexpr std::chrono::seconds probe_timeout{3};

}  // namespace

VideoProbe probe_video(bool look_at_renderer) {
    int pipe_fds[2] = {-1, -1};
    if (pipe2(pipe_fds, O_CLOEXEC) != 0) {
        return {};
    }
    const pid_t child = fork();
    if (child == 0) {
        close(pipe_fds[0]);
        const std::string found =
            std::string(survived_line) + look_at_accelerated_renderer(look_at_renderer);
        std::size_t written = 0;
        while (written < found.size()) {
            const ssize_t n = write(pipe_fds[1], found.data() + written, found.size() - written);
            if (n <= 0) {
                break;
            }
            written += static_cast<std::size_t>(n);
        }
        _exit(0);  // no exit handlers: they belong to the parent
    }
    close(pipe_fds[1]);
    if (child < 0) {
        close(pipe_fds[0]);
        return {};
    }
    std::string text;
    bool ended = false;
    const auto deadline = std::chrono::steady_clock::now() + probe_timeout;
    while (!ended) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd ready{pipe_fds[0], POLLIN, 0};
        if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) == 0) {
            break;
        }
        char buffer[256];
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
    VideoProbe probe;
    if (!ended) {
        return probe;  // killed here: too slow, not crashed
    }
    if (!text.starts_with(survived_line)) {
        probe.crash = crash_of(status);
        return probe;
    }
    text.erase(0, survived_line.size());
    const std::size_t end_of_name = text.find('\n');
    if (end_of_name != std::string::npos && end_of_name != 0) {
        const std::size_t end_of_gl = text.find('\n', end_of_name + 1);
        probe.renderer = FoundRenderer{text.substr(0, end_of_name),
                                       text.substr(end_of_name + 1, end_of_gl - end_of_name - 1)};
    }
    return probe;
}

FoundRenderer describe(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer, &info);
    FoundRenderer found;
    found.name = info.name != nullptr ? info.name : "";
    if (found.name.starts_with("opengl")) {
        found.gl_renderer = gl_renderer_of_current_context();
    }
    return found;
}

std::string software_rasteriser_reason(const FoundRenderer& found) {
    return "SDL's " + found.name + " renderer" +
           (found.gl_renderer.empty() ? std::string{} : " runs on " + found.gl_renderer) +
           ", a software rasteriser";
}

bool is_software(const FoundRenderer& found) {
    return found.name == "software" || is_software_rasteriser(found.gl_renderer);
}

std::string_view renderer_asked() {
    const char* asked = std::getenv("SDL_RENDER_DRIVER");
    return asked != nullptr ? std::string_view(asked) : std::string_view{};
}

bool is_software_rasteriser(std::string_view gl_renderer) {
    for (const std::string_view name : {"llvmpipe", "softpipe", "swrast", "software rasterizer"}) {
        if (contains_ignoring_case(gl_renderer, name)) {
            return true;
        }
    }
    return false;
}

bool renderer_to_be_probed() {
    return renderer_asked().empty();
}

DrawingChoice choose_drawing(const VideoProbe& probe) {
    if (!renderer_asked().empty()) {
        if (common::equal_ignoring_case(renderer_asked(), "software")) {
            return DrawingChoice{false, "SDL_RENDER_DRIVER=software"};
        }
        return DrawingChoice{true, {}};
    }
    const std::optional<FoundRenderer>& found = probe.renderer;
    if (!found) {
        return DrawingChoice{false, "no accelerated renderer"};
    }
    if (is_software(*found)) {
        return DrawingChoice{false, software_rasteriser_reason(*found)};
    }
    return DrawingChoice{true, {}};
}

}  // namespace platform
