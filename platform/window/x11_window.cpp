#include "platform/window/x11_window.hpp"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <optional>

#include "platform/window/x11_properties.hpp"

namespace platform {

namespace {

struct X11Handles {
    Display* display;
    Window window;
};

std::optional<X11Handles> x11_handles(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
        return std::nullopt;
    }
    return X11Handles{info.info.x11.display, info.info.x11.window};
}

// The one window watched, and what the error handler knows of it.
struct Watch {
    Display* display = nullptr;
    Window window = 0;
    XErrorHandler previous = nullptr;
    bool installed = false;
    bool destroyed = false;
    bool probing = false;  // errors expected: a window of another client may be gone
};
Watch watch;

int on_x_error(Display* display, XErrorEvent* error) {
    if (watch.destroyed || watch.probing) {
        return 0;
    }
    if (error->resourceid == watch.window) {
        watch.destroyed = true;
        return 0;
    }
    return watch.previous != nullptr ? watch.previous(display, error) : 0;
}

// Errors inside, about windows of other clients, are no fault of the program's.
class Probe {
  public:
    Probe() { watch.probing = true; }
    ~Probe() { watch.probing = false; }
    Probe(const Probe&) = delete;
    Probe& operator=(const Probe&) = delete;
};

}  // namespace

FullScreenWay full_screen_way(SDL_Window* window) {
    const std::optional<X11Handles> x11 = x11_handles(window);
    if (!x11) {
        return FullScreenWay::sdl;
    }
    const Probe probe;
    return window_manager_supports(x11->display, "_NET_WM_STATE_FULLSCREEN")
               ? FullScreenWay::window_manager
               : FullScreenWay::cover_the_display;
}

bool shown_full_screen(SDL_Window* window) {
    const std::optional<X11Handles> x11 = x11_handles(window);
    const Probe probe;
    return x11 && holds(property_items(x11->display, x11->window, "_NET_WM_STATE", XA_ATOM),
                        XInternAtom(x11->display, "_NET_WM_STATE_FULLSCREEN", False));
}

void ask_for_full_screen(SDL_Window* window, bool full_screen) {
    const std::optional<X11Handles> x11 = x11_handles(window);
    if (!x11) {
        return;
    }
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = x11->window;
    event.xclient.message_type = XInternAtom(x11->display, "_NET_WM_STATE", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = full_screen ? 1 : 0;  // _NET_WM_STATE_ADD, _REMOVE
    event.xclient.data.l[1] =
        static_cast<long>(XInternAtom(x11->display, "_NET_WM_STATE_FULLSCREEN", False));
    event.xclient.data.l[3] = 1;  // asked by an application
    XSendEvent(x11->display, DefaultRootWindow(x11->display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(x11->display);
}

void place_window_area(SDL_Window* window, const SDL_Rect& area, FrameShift& shift) {
    SDL_SetWindowSize(window, area.w, area.h);
    int before_x = 0;
    int before_y = 0;
    SDL_GetWindowPosition(window, &before_x, &before_y);
    // SDL waits a moment for the window manager's move and then tells where
    // the window is; a window that did not move tells nothing of a shift.
    SDL_SetWindowPosition(window, area.x - shift.x_px, area.y - shift.y_px);
    int x = 0;
    int y = 0;
    SDL_GetWindowPosition(window, &x, &y);
    const bool moved = x != before_x || y != before_y;
    if (moved && (x != area.x || y != area.y)) {
        const FrameShift learnt_before = shift;
        shift.x_px += x - area.x;
        shift.y_px += y - area.y;
        SDL_SetWindowPosition(window, area.x - shift.x_px, area.y - shift.y_px);
        SDL_GetWindowPosition(window, &x, &y);
        // A window manager that keeps its frames on the screen does not let
        // the window go there: that is no shift of the frame's, and is not
        // learnt, so that it does not carry the windowed position away.
        if (x != area.x || y != area.y) {
            shift = learnt_before;
        }
    }
    SDL_RaiseWindow(window);
}

void watch_for_destruction(SDL_Window* window) {
    const std::optional<X11Handles> x11 = x11_handles(window);
    if (!x11) {
        return;
    }
    watch.display = x11->display;
    watch.window = x11->window;
    watch.destroyed = false;
    if (!watch.installed) {
        watch.previous = XSetErrorHandler(on_x_error);
        watch.installed = true;
    }
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

void end_destruction_watch() {
    if (watch.installed) {
        // The errors of the requests made so far come in before the handler goes.
        XSync(watch.display, False);
        XSetErrorHandler(watch.previous);
    }
    watch = Watch{};
}

void note_window_system_event(const SDL_SysWMmsg* message) {
    if (message != nullptr && message->subsystem == SDL_SYSWM_X11 && watch.window != 0 &&
        message->msg.x11.event.type == DestroyNotify &&
        message->msg.x11.event.xdestroywindow.window == watch.window) {
        watch.destroyed = true;
    }
}

bool destroyed_by_another_client() {
    return watch.destroyed;
}

}  // namespace platform
