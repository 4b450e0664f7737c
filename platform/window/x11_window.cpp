#include "platform/window/x11_window.hpp"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <climits>
#include <optional>
#include <vector>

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

// The 32-bit items of a property: nothing when it is missing or of another type.
std::vector<unsigned long> property_items(Display* display, Window window, const char* name,
                                          Atom type) {
    const Atom property = XInternAtom(display, name, False);
    Atom actual_type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long left = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> items;
    const Probe probe;
    if (XGetWindowProperty(display, window, property, 0, LONG_MAX / 4, False, type, &actual_type,
                           &format, &count, &left, &data) == Success &&
        actual_type == type && format == 32 && data != nullptr) {
        // Xlib hands 32-bit items over as longs.
        const auto* values = reinterpret_cast<const unsigned long*>(data);
        items.assign(values, values + count);
    }
    if (data != nullptr) {
        XFree(data);
    }
    return items;
}

bool holds(const std::vector<unsigned long>& items, unsigned long item) {
    for (const unsigned long value : items) {
        if (value == item) {
            return true;
        }
    }
    return false;
}

// An EWMH window manager names a window of its own on the root window, which
// names itself again; a stale name from a window manager that has gone does not.
bool window_manager_offers_full_screen(Display* display) {
    const Window root = DefaultRootWindow(display);
    const auto check = property_items(display, root, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
    if (check.size() != 1) {
        return false;
    }
    const auto again = property_items(display, check[0], "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
    if (again != check) {
        return false;
    }
    return holds(property_items(display, root, "_NET_SUPPORTED", XA_ATOM),
                 XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False));
}

}  // namespace

FullScreenWay full_screen_way(SDL_Window* window) {
    const std::optional<X11Handles> x11 = x11_handles(window);
    if (!x11) {
        return FullScreenWay::sdl;
    }
    return window_manager_offers_full_screen(x11->display) ? FullScreenWay::window_manager
                                                           : FullScreenWay::cover_the_display;
}

bool shown_full_screen(SDL_Window* window) {
    const std::optional<X11Handles> x11 = x11_handles(window);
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
