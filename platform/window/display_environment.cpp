#include "platform/window/display_environment.hpp"

#include <cstdlib>

#include "common/text.hpp"

namespace platform {

namespace {

std::string variable(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : std::string(value);
}

constexpr std::string_view no_display = "no graphical display";

// Whether every name in `drivers` (at least one) is `driver`.
bool names_only(std::string_view drivers, std::string_view driver) {
    if (drivers.empty()) {
        return false;
    }
    while (true) {
        const std::size_t comma = drivers.find(',');
        if (!common::equal_ignoring_case(drivers.substr(0, comma), driver)) {
            return false;
        }
        if (comma == std::string_view::npos) {
            return true;
        }
        drivers = drivers.substr(comma + 1);
    }
}

// Whether SDL could go only to a Wayland display, and the Wayland library
// would look for its socket in XDG_RUNTIME_DIR, which is not set: no
// connection handed down, no absolute socket path in WAYLAND_DISPLAY.
bool wayland_alone_without_runtime_directory(const DisplayEnvironment& environment) {
    const bool wayland_alone =
        environment.video_driver.empty()
            ? !environment.wayland_display.empty() && environment.display.empty()
            : names_only(environment.video_driver, "wayland");
    return wayland_alone && environment.runtime_directory.empty() && !environment.wayland_socket &&
           !environment.wayland_display.starts_with('/');
}

}  // namespace

DisplayEnvironment DisplayEnvironment::of_process() {
    return {variable("DISPLAY"), variable("WAYLAND_DISPLAY"), variable("SDL_VIDEODRIVER"),
            variable("XDG_RUNTIME_DIR"), std::getenv("WAYLAND_SOCKET") != nullptr};
}

std::optional<std::string> missing_display(const DisplayEnvironment& environment) {
    if (wayland_alone_without_runtime_directory(environment)) {
        return unreachable_display(environment, "XDG_RUNTIME_DIR is not set");
    }
    if (!environment.video_driver.empty() || !environment.display.empty() ||
        !environment.wayland_display.empty()) {
        return std::nullopt;
    }
    return std::string(no_display) + " (DISPLAY and WAYLAND_DISPLAY are not set)";
}

std::optional<std::string> driver_to_ask_for(const DisplayEnvironment& environment) {
    if (environment.video_driver.empty() && environment.wayland_display.empty() &&
        !environment.display.empty()) {
        return "x11";
    }
    return std::nullopt;
}

bool names_driver(std::string_view drivers, std::string_view driver) {
    while (!drivers.empty()) {
        const std::size_t comma = drivers.find(',');
        if (common::equal_ignoring_case(drivers.substr(0, comma), driver)) {
            return true;
        }
        drivers = comma == std::string_view::npos ? std::string_view{} : drivers.substr(comma + 1);
    }
    return false;
}

bool tries_x11(const DisplayEnvironment& environment) {
    if (environment.display.empty()) {
        return false;
    }
    if (!environment.video_driver.empty()) {
        return names_driver(environment.video_driver, "x11");
    }
    return environment.wayland_display.empty();
}

bool goes_to_x11_alone(const DisplayEnvironment& environment) {
    return tries_x11(environment) &&
           (environment.video_driver.empty() || names_only(environment.video_driver, "x11"));
}

std::string unreachable_display(const DisplayEnvironment& environment, std::string_view sdl_error) {
    std::string why;
    if (!environment.video_driver.empty()) {
        why = "SDL_VIDEODRIVER=" + environment.video_driver;
    } else {
        why = "cannot open ";
        if (!environment.wayland_display.empty()) {
            why += "WAYLAND_DISPLAY=" + environment.wayland_display;
            why += environment.display.empty() ? "" : " or ";
        }
        if (!environment.display.empty()) {
            why += "DISPLAY=" + environment.display;
        }
    }
    if (!sdl_error.empty()) {
        why += ": ";
        why += sdl_error;
    }
    return std::string(no_display) + " (" + why + ")";
}

std::string no_display_because(std::string_view reason) {
    return std::string(no_display) + " (" + std::string(reason) + ")";
}

}  // namespace platform
