// The two ways the window shows the screen's picture. A GPU scales it where
// SDL has a hardware-accelerated renderer; a software rasteriser behind the
// renderer (Mesa's llvmpipe, softpipe, swrast) would spend a core on work
// that our own loop does in a fraction of the time, so there the picture is
// scaled into the window surface by the program, and only the changed parts
// are scaled and handed to the display.
#pragma once

#include <SDL.h>

#include <memory>
#include <string_view>

#include "platform/screen/screen_memory.hpp"

namespace platform {

class WindowPicture {
  public:
    virtual ~WindowPicture() = default;
    // Shows what changed in `screen` since the last draw; everything, bars
    // included, when `whole` (the window was exposed, resized or switched to
    // full screen).
    virtual void draw(ScreenMemory& screen, bool whole) = 0;
};

// The way for `window`, which is still hidden (a renderer may have to set up
// its GL context). SDL_RENDER_DRIVER, when the user set it, names the
// renderer ("software": the program's own loop). The choice is one line on
// standard error when STARS_DEBUG is set.
std::unique_ptr<WindowPicture> choose_window_picture(SDL_Window* window);

// Whether the GL renderer string names a software rasteriser.
bool is_software_rasteriser(std::string_view gl_renderer);

}  // namespace platform
