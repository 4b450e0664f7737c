// Whether a window could be opened now: the window library starts on a display
// that shows windows (not an invisible fallback the user did not ask for).
// The library is stopped again; the window display starts it anew.
#pragma once

namespace platform {

bool graphical_display_usable();

}  // namespace platform
