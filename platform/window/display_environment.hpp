// Where the window is to be shown, as the environment tells it, looked at
// before SDL starts: without DISPLAY and WAYLAND_DISPLAY there is no display
// to reach, and SDL is not started at all; nor where SDL could go only to a
// Wayland display and XDG_RUNTIME_DIR, where its socket is looked for, is not
// set. With DISPLAY alone SDL is asked for its X11 driver. Either way no
// driver of SDL tries a display that is not there and has its say on standard
// error (the Wayland library's complaint that XDG_RUNTIME_DIR is invalid among
// them). What the user asks for in SDL_VIDEODRIVER always counts. Also the
// words of the line on standard error when no window can be shown. Pure,
// apart from of_process().
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

struct DisplayEnvironment {
    std::string display;            // DISPLAY
    std::string wayland_display;    // WAYLAND_DISPLAY
    std::string video_driver;       // SDL_VIDEODRIVER; empty ones count as unset
    std::string runtime_directory;  // XDG_RUNTIME_DIR
    bool wayland_socket = false;    // WAYLAND_SOCKET set: a connection handed down

    static DisplayEnvironment of_process();
};

// Why no window can be shown, when that is clear before SDL starts.
std::optional<std::string> missing_display(const DisplayEnvironment& environment);

// The video driver to ask SDL for; nothing for SDL's own choice.
std::optional<std::string> driver_to_ask_for(const DisplayEnvironment& environment);

// Whether SDL goes to the X server that DISPLAY names: DISPLAY is set, and
// either SDL_VIDEODRIVER names x11 or, unset, WAYLAND_DISPLAY is unset too
// (with both, SDL may take Wayland, and the X server may be one started only
// when a client comes).
bool tries_x11(const DisplayEnvironment& environment);

// Whether `drivers` (SDL_VIDEODRIVER: a name or a comma-separated list of
// them) names `driver`, letter case ignored.
bool names_driver(std::string_view drivers, std::string_view driver);

// Whether SDL goes to the X server alone: tries_x11, and SDL_VIDEODRIVER, if
// set, names no other driver. Its refusal then is the end of the check.
bool goes_to_x11_alone(const DisplayEnvironment& environment);

// Why no window can be shown after SDL found no display, or only one that
// shows nothing; `sdl_error` is SDL's own word for it, or what was seen of
// the cause, maybe empty.
std::string unreachable_display(const DisplayEnvironment& environment, std::string_view sdl_error);

// Why no window can be shown, for a cause that is no display's: "no graphical
// display (" + `reason` + ")".
std::string no_display_because(std::string_view reason);

}  // namespace platform
