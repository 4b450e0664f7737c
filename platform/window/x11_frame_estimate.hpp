// The frame an X window manager is to put around the window, as it tells it
// before the window is shown: an EWMH window manager that offers it answers
// _NET_REQUEST_FRAME_EXTENTS for a window of the program's own, never shown,
// with its _NET_FRAME_EXTENTS. The first window's size asks it where the frame
// decides between two sizes (first_window_size.hpp), before SDL's window.
#pragma once

#include <optional>

#include "platform/window/first_window_size.hpp"

namespace platform {

// On the X server that DISPLAY names, where SDL's window goes on X11. Nothing
// without such a window manager, or when it does not answer within 100 ms.
[[nodiscard]] std::optional<FrameExtent> told_frame();

}  // namespace platform
