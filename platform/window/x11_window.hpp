// What the window needs of X11 itself, beside SDL: full screen as the window
// manager keeps it, and the end of the window when another client destroys it.
//
// SDL asks the window manager for full screen and then takes the window to be
// as large as the display, whether or not a window manager did it; on a bare X
// server none does, and the picture would be laid out for a size the window
// does not have. So on X11 the window's state is read from the window
// manager's own property, and without a window manager that offers full screen
// the window is moved over the whole display instead: its own area at the
// display's corner with the display's size, and back where it was on the
// second press. A window manager that draws frames but offers no full screen
// (twm) puts its frame where the window asks to be, not the window, which so
// lands below the title bar, a little further down at every return: the
// shift it makes is learnt and taken back, which leaves the frame beyond the
// display's edges while the window covers it.
//
// Xlib's default error handler ends the process with status 1 when a request
// names a window that is gone. An error about this window, or its
// DestroyNotify, marks it destroyed instead, and every later error about it is
// ignored: the run ends as by the close button.
#pragma once

#include <SDL.h>

namespace platform {

enum class FullScreenWay {
    sdl,               // not X11: SDL's own full-screen flag
    window_manager,    // an EWMH window manager that offers full screen
    cover_the_display  // a bare X server, or a window manager without it
};

FullScreenWay full_screen_way(SDL_Window* window);

// Whether the window manager shows the window full screen now (its
// _NET_WM_STATE), and the request to change it.
bool shown_full_screen(SDL_Window* window);
void ask_for_full_screen(SDL_Window* window, bool full_screen);

// How far a window manager puts the window's own area from where the window
// asked to be, learnt as the window is placed.
struct FrameShift {
    int x_px = 0;
    int y_px = 0;
};
// Sizes the window and puts its own area at `area`, on top: asked at `area`
// less the shift learnt so far, and where it still lands elsewhere, the shift
// is learnt anew and the window asked once more; a shift that does not bring
// it there is forgotten again.
void place_window_area(SDL_Window* window, const SDL_Rect& area, FrameShift& shift);

// Watches the window from now until end_destruction_watch(), which comes after
// the window's own destruction and before SDL's video ends (which puts back
// the error handler that it found). Does nothing when SDL is not on X11.
void watch_for_destruction(SDL_Window* window);
void end_destruction_watch();
// Takes a window system event (SDL_SYSWMEVENT), which may be the window's
// DestroyNotify.
void note_window_system_event(const SDL_SysWMmsg* message);
[[nodiscard]] bool destroyed_by_another_client();

}  // namespace platform
