#include "platform/window/window_identity.hpp"

#include <cstdlib>

namespace platform {

// SDL 2.26 has no app id hint of its own: its X11 and Wayland drivers take
// the class from these variables when they start, and from the program's
// file name otherwise.
void name_the_application() {
    (void)setenv("SDL_VIDEO_X11_WMCLASS", STARS_APP_ID, 0);
    (void)setenv("SDL_VIDEO_WAYLAND_WMCLASS", STARS_APP_ID, 0);
#ifdef SDL_HINT_APP_ID
    SDL_SetHint(SDL_HINT_APP_ID, STARS_APP_ID);
#endif
}

void set_window_icon(SDL_Window* window, const WindowIcon& icon) {
    const auto bytes = static_cast<std::size_t>(icon.size_px) * icon.size_px * 4;
    if (icon.size_px <= 0 || icon.rgba.size() != bytes) {
        return;
    }
    // The surface only borrows the pixels, which SDL copies into the property.
    // RGBA32 is the byte order red, green, blue, alpha whatever the machine's.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<std::uint8_t*>(icon.rgba.data()), icon.size_px, icon.size_px, 32,
        icon.size_px * 4, SDL_PIXELFORMAT_RGBA32);
    if (surface == nullptr) {
        return;
    }
    SDL_SetWindowIcon(window, surface);
    SDL_FreeSurface(surface);
}

}  // namespace platform
