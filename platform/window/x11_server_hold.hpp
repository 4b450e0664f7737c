// A connection of the program's own to the X server, held from before the
// renderer probe's child starts until SDL's own connection is up. An X server
// that resets when its last client leaves (the default of Xvfb and Xorg, as a
// kiosk, xinit or a script runs them) would otherwise reset as the child, its
// only client, leaves, just as SDL connects here, and take SDL's connection
// down with it: no window, about one start in thirty. The child inherits the
// connection's socket and never uses it.
//
// A connection that cannot be had is tried again a few times, 20 ms apart: the
// server may be resetting after the program's predecessor left (a script that
// starts it again at once). A display that is not there costs those tries,
// under 0.1 s, before the window's refusal.
#pragma once

#include "platform/window/display_environment.hpp"

struct _XDisplay;  // NOLINT(bugprone-reserved-identifier): Xlib's name of its Display

namespace platform {

class X11ServerHold {
  public:
    // Holds a connection where SDL is to go to the X server (tries_x11), and
    // nothing elsewhere or when the server cannot be reached.
    explicit X11ServerHold(const DisplayEnvironment& environment);
    ~X11ServerHold();
    X11ServerHold(const X11ServerHold&) = delete;
    X11ServerHold& operator=(const X11ServerHold&) = delete;

  private:
    _XDisplay* connection_ = nullptr;
};

}  // namespace platform
