// The window manager's word on X11: the properties it keeps on windows, and
// whether an EWMH window manager is there that offers a feature. Errors (a
// window of another client that is gone) are the caller's to take.
#pragma once

#include <X11/Xlib.h>

#include <vector>

namespace platform {

// The 32-bit items of a property: nothing when it is missing or of another type.
std::vector<unsigned long> property_items(Display* display, Window window, const char* name,
                                          Atom type);

bool holds(const std::vector<unsigned long>& items, unsigned long item);

// Whether an EWMH window manager runs and lists `feature` (an atom's name,
// such as "_NET_WM_STATE_FULLSCREEN") in _NET_SUPPORTED.
bool window_manager_supports(Display* display, const char* feature);

}  // namespace platform
