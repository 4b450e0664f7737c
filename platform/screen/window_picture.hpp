// The two ways the window shows the screen's picture. A GPU scales it where
// SDL has a hardware-accelerated renderer; a software rasteriser behind the
// renderer (Mesa's llvmpipe, softpipe, swrast) would spend a core on work
// that our own loop does in a fraction of the time, so there the picture is
// scaled into the window surface by the program, and only the changed parts
// are scaled and handed to the display.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>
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

// How the window is to draw, decided before it is made: a GL renderer needs
// a window made for OpenGL.
struct DrawingChoice {
    bool renderer = false;  // SDL's renderer; otherwise the program's own scale
    std::string why;        // of the program's own scale
};

// SDL_RENDER_DRIVER when the user set it ("software": the program's own
// scale); otherwise what a child process finds when it makes the accelerated
// renderer that SDL would make, so that a software rasteriser's threads and
// tens of megabytes never stay in this process. Called before SDL's video is
// started here.
DrawingChoice choose_drawing();

// The way for `window` (made for OpenGL when `choice.renderer`). It is told
// in one line on standard error when STARS_DEBUG is set.
std::unique_ptr<WindowPicture> make_window_picture(SDL_Window* window, const DrawingChoice& choice);

// Whether the GL renderer string names a software rasteriser.
bool is_software_rasteriser(std::string_view gl_renderer);

}  // namespace platform
