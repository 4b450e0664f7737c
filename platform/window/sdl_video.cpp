#include "platform/window/sdl_video.hpp"

#include <SDL.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "platform/window/display_environment.hpp"
#include "platform/window/drawing_choice.hpp"
#include "platform/window/gpu_evidence.hpp"
#include "platform/window/session_bus.hpp"
#include "platform/window/video_start_trial.hpp"
#include "platform/window/wayland_decorations.hpp"
#include "platform/window/window_identity.hpp"
#include "platform/window/x11_server_hold.hpp"

namespace platform {

namespace {

// The descriptors a window is to find free. It takes 3 at the least, on X11
// (the held connection and SDL's two) as on Wayland; twice that leaves room
// for a screenshot's file and what the libraries open later.
constexpr int descriptors_for_a_window = 6;

// Why a window cannot have its descriptors, when that is so: as many as it
// needs are taken and given back at once. Without them SDL's start would
// fail halfway, in words of its own that name the display, not the limit.
std::optional<std::string> short_of_descriptors() {
    std::array<int, descriptors_for_a_window> taken{};
    taken.fill(-1);
    int spare = 0;
    int error = 0;
    for (int& fd : taken) {
        fd = fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
        if (fd < 0) {
            error = errno;
            break;
        }
        ++spare;
    }
    for (const int fd : taken) {
        if (fd >= 0) {
            close(fd);
        }
    }
    rlimit limit{};
    if (error == EMFILE && getrlimit(RLIMIT_NOFILE, &limit) == 0) {
        return "too many open files: the limit is " + std::to_string(limit.rlim_cur) +
               ", which leaves " + std::to_string(spare) + " of the " +
               std::to_string(descriptors_for_a_window) + " a window needs";
    }
    if (error == ENFILE) {
        return "too many open files in the system";
    }
    return std::nullopt;
}

// Whether SDL_VIDEODRIVER names `driver`.
bool user_asked_for(std::string_view driver) {
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    return asked != nullptr && names_driver(asked, driver);
}

bool shows_a_window(std::string_view driver) {
    const bool invisible = driver == "offscreen" || driver == "dummy";
    return !invisible || user_asked_for(driver);
}

// The X server is asked only where a GPU's render node is there, and not at
// all where the user named the renderer.
GpuEvidence gpu_evidence(const X11ServerHold& hold) {
    GpuEvidence evidence;
    if (!renderer_asked().empty()) {
        return evidence;
    }
    evidence.render_node_drivers = openable_render_node_drivers();
    if (first_gpu_driver(evidence.render_node_drivers)) {
        evidence.x_server_renders_directly = hold.renders_directly();
    }
    return evidence;
}

}  // namespace

// The driver is the one the environment names: none is tried where no display
// is named, so no driver has its say on standard error.
std::unique_ptr<SdlVideo> SdlVideo::start(std::string& why_not) {
    const DisplayEnvironment environment = DisplayEnvironment::of_process();
    if (std::optional<std::string> missing = missing_display(environment)) {
        why_not = std::move(*missing);
        return nullptr;
    }
    if (const std::optional<std::string> short_of = short_of_descriptors()) {
        why_not = no_display_because(*short_of);
        return nullptr;
    }
    if (const std::optional<std::string> driver = driver_to_ask_for(environment)) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, driver->c_str());
    }
    // SIGINT and SIGTERM keep their meaning: the run-time decides about breaks.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    keep_from_starting_a_session_bus();
    name_the_application();
    // The X server, if it is one, never sees its last client leave until
    // SDL is connected here.
    const X11ServerHold hold(environment);
    if (hold.refusal() && goes_to_x11_alone(environment)) {
        // SDL would only hear the same refusal, and say it again.
        why_not = unreachable_display(environment,
                                      "the X server refused the connection: " + *hold.refusal());
        return nullptr;
    }
    if (video_start_may_crash(environment)) {
        // The same start would end this process as it ended the child.
        const std::string crash = crash_of_video_start();
        if (!crash.empty()) {
            why_not = unreachable_display(
                environment, "the window library crashed as it started (" + crash + ")");
            return nullptr;
        }
    }
    keep_libdecor_from_a_decorating_compositor(environment);
    DrawingChoice drawing = choose_drawing(renderer_asked(), gpu_evidence(hold));
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        why_not = unreachable_display(environment, SDL_GetError());
        return nullptr;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || !shows_a_window(driver)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        why_not = unreachable_display(environment, "");
        return nullptr;
    }
    // On X11 the window surface of our own scaling is the X server's shared
    // memory, not a texture of a software OpenGL. Wayland has no surface of
    // its own: there SDL's texture behind the surface is the only way to show
    // a picture, and refusing it would leave the window empty.
    if (std::string_view(driver) == "x11") {
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
    return std::unique_ptr<SdlVideo>(new SdlVideo(std::move(drawing)));
}

SdlVideo::~SdlVideo() {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace platform
