// A connection of the program's own to the X server, held from before SDL's
// trial start in a child (video_start_trial.hpp) until SDL's own connection
// is up. An X server that resets when its last client leaves (the default of
// Xvfb and Xorg, as a kiosk, xinit or a script runs them) would otherwise
// reset as the child, its only client, leaves, just as SDL connects here, and
// take SDL's connection down with it: no window, about one start in thirty.
// The child inherits the connection's socket and never uses it. The same
// connection answers whether the server renders directly for its clients
// (drawing_choice.hpp), without a connection of SDL's or a GL context.
//
// A connection that cannot be had is tried again a few times, 20 ms apart: the
// server may be resetting after the program's predecessor left (a script that
// starts it again at once). A display that is not there costs those tries,
// under 0.1 s, before the window's refusal. A server that answers with a
// refusal (no authorization for the program: an X server started with -auth
// and no cookie in the environment) is not asked again. What Xlib writes on
// standard error meanwhile is held back (standard_error_capture.hpp): the
// refusal becomes the reason of the program's own line, and SDL, when it
// connects, says its own once.
#pragma once

#include <optional>
#include <string>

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

    // Whether the server offers DRI3 or DRI2, through which a client's GL
    // renders on the GPU; nothing without a connection.
    [[nodiscard]] std::optional<bool> renders_directly() const;

    // The server's reason for refusing the connection, as one line; nothing
    // where it took it or gave no reason.
    [[nodiscard]] const std::optional<std::string>& refusal() const { return refusal_; }

  private:
    _XDisplay* connection_ = nullptr;
    std::optional<std::string> refusal_;
};

}  // namespace platform
