#include "platform/window/sdl_video.hpp"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "common/text.hpp"
#include "platform/window/display_environment.hpp"

namespace platform {

namespace {

// Whether SDL_VIDEODRIVER (a name or a comma-separated list) names `driver`.
bool user_asked_for(std::string_view driver) {
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (asked == nullptr) {
        return false;
    }
    std::string_view names = asked;
    while (!names.empty()) {
        const std::size_t comma = names.find(',');
        if (common::equal_ignoring_case(names.substr(0, comma), driver)) {
            return true;
        }
        names = comma == std::string_view::npos ? std::string_view{} : names.substr(comma + 1);
    }
    return false;
}

bool shows_a_window(std::string_view driver) {
    const bool invisible = driver == "offscreen" || driver == "dummy";
    return !invisible || user_asked_for(driver);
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
    if (const std::optional<std::string> driver = driver_to_ask_for(environment)) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, driver->c_str());
    }
    // SIGINT and SIGTERM keep their meaning: the run-time decides about breaks.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The window surface of our own scaling is the X server's shared memory,
    // not a texture of a software OpenGL.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // In a child process, before SDL's video starts here.
    DrawingChoice drawing = choose_drawing();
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
    return std::unique_ptr<SdlVideo>(new SdlVideo(std::move(drawing)));
}

SdlVideo::~SdlVideo() {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace platform
