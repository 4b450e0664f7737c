// Whether the Wayland compositor offers to decorate windows itself
// (xdg-decoration), asked on a connection of our own before SDL starts.
//
// Where it does, SDL is kept from libdecor: SDL 2.26 asks the compositor for
// its decorations, and a compositor that answers "draw your own" (cage, a
// kiosk that draws none) makes SDL unmap the window and map it again through
// libdecor, which there never gets its surface back: a black window that
// takes no keys. Without libdecor such a window stays undecorated, as the
// kiosk shows every window anyway, and a compositor that decorates (sway,
// KDE) still decorates it. Compositors that offer no decorations (weston,
// GNOME) keep libdecor's.
#pragma once

#include <optional>

#include "platform/window/display_environment.hpp"

namespace platform {

// Nothing when the compositor cannot be reached (SDL then says why).
std::optional<bool> compositor_offers_decorations();

// Sets SDL's hint against libdecor where the compositor decorates, unless
// the user set SDL_VIDEO_WAYLAND_ALLOW_LIBDECOR. Before SDL's video starts,
// and only where SDL may go to Wayland (SDL_VIDEODRIVER names wayland, or
// is unset with WAYLAND_DISPLAY set) and its socket can be found (the
// runtime directory set); never with WAYLAND_SOCKET, whose one connection is
// SDL's. Anywhere else nothing is asked, and nothing is said.
void keep_libdecor_from_a_decorating_compositor(const DisplayEnvironment& environment);

}  // namespace platform
