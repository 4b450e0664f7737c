// How the desktop recognises the window of stars: its application id and its
// icon. The id is "stars", the desktop entry's id (stars.desktop) and its
// icon's name, given to SDL as the X11 window class and as the Wayland app
// id, so that task bars and Alt-Tab find the entry and its icon; the entry's
// StartupWMClass is the same name. A word a person reads, since task bars
// that group windows (jwm's) show the class as the group's label. The icon is
// handed over as pixels drawn at start, so that no file the package may not
// hold is read at run time.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

namespace platform {

// size_px x size_px pixels, row by row, 4 bytes each: red, green, blue, alpha.
struct WindowIcon {
    int size_px = 0;
    std::vector<std::uint8_t> rgba;
};

// The id SDL gives the windows it opens; before SDL's video starts. A class
// the user names in SDL_VIDEO_X11_WMCLASS or SDL_VIDEO_WAYLAND_WMCLASS stays.
void name_the_application();

// Shows `icon` as the window's icon (_NET_WM_ICON on X11); nothing for an
// empty icon.
void set_window_icon(SDL_Window* window, const WindowIcon& icon);

}  // namespace platform
