// x_window_tool close|destroy|pointer WINDOW: what other clients do to a
// window on $DISPLAY (WINDOW its id, decimal or 0x hex).
//   close    asks it to close, as a window manager's close button does, with
//            a WM_DELETE_WINDOW message;
//   destroy  destroys it, as a misbehaving client may;
//   pointer  moves the pointer to its middle and prints "hidden" when the
//            cursor shown there has no visible pixel, else "shown".
// Exit status 0 when the request went out, 1 when it did not, 2 for a wrong
// use.
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <cstdio>
#include <string>
#include <string_view>

namespace {

bool ask_to_close(Display* display, Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    return XSendEvent(display, window, False, NoEventMask, &event) != 0;
}

bool pointer_hidden_over(Display* display, Window window) {
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, window, &attributes) == 0) {
        return false;
    }
    XWarpPointer(display, None, window, 0, 0, 0, 0, attributes.width / 2, attributes.height / 2);
    XSync(display, False);
    XFixesCursorImage* cursor = XFixesGetCursorImage(display);
    if (cursor == nullptr) {
        return false;
    }
    bool hidden = true;
    for (int i = 0; i < cursor->width * cursor->height; ++i) {
        hidden = hidden && (cursor->pixels[i] >> 24U) == 0;  // ARGB: no alpha anywhere
    }
    XFree(cursor);
    return hidden;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        return 2;
    }
    const std::string_view action = argv[1];
    if (action != "close" && action != "destroy" && action != "pointer") {
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return 1;
    }
    const auto window = static_cast<Window>(std::stoul(argv[2], nullptr, 0));
    bool sent = true;
    if (action == "close") {
        sent = ask_to_close(display, window);
    } else if (action == "pointer") {
        std::puts(pointer_hidden_over(display, window) ? "hidden" : "shown");
    } else {
        XDestroyWindow(display, window);
    }
    XSync(display, False);
    XCloseDisplay(display);
    return sent ? 0 : 1;
}
