// The two ways the window shows the screen's picture: a GPU scales it where
// SDL has a hardware-accelerated renderer (renderer_picture.hpp); otherwise
// the picture is scaled into the window surface by the program, and only the
// changed parts are scaled and handed to the display (surface_picture.hpp).
// Which one is decided before the window is made (drawing_choice.hpp).
#pragma once

#include <SDL.h>

#include <memory>
#include <string>

#include "common/pc/screen_frame.hpp"
#include "platform/window/drawing_choice.hpp"

namespace platform {

class WindowPicture {
  public:
    virtual ~WindowPicture() = default;
    // Shows the frame's changes; everything, bars included, when `whole` (the
    // window was exposed, resized or switched to full screen, or missed a
    // frame while hidden).
    virtual void draw(const pc::ScreenFrame& frame, bool whole) = 0;
};

// The way for `window` (made for OpenGL when `choice.renderer`). It is told
// in one line on standard error when STARS_DEBUG is set. Nothing, with the
// reason in `why_not`, when the window can show no picture at all: the
// program's own scale with no window surface to draw on (SDL's Wayland driver
// refused its texture behind the surface, SDL_FRAMEBUFFER_ACCELERATION=0),
// where the run would go on in a window that stays empty.
std::unique_ptr<WindowPicture> make_window_picture(SDL_Window* window, const DrawingChoice& choice,
                                                   std::string& why_not);

// Part of the picture as SDL's rectangle, moved by (x, y).
inline SDL_Rect sdl_rect(const pc::PictureRect& rect, int x, int y) {
    return SDL_Rect{rect.left + x, rect.top + y, rect.right - rect.left, rect.bottom - rect.top};
}

}  // namespace platform
