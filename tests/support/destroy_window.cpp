// destroy_window WINDOW: destroys a window on $DISPLAY that another client
// made, as a misbehaving client may.
#include <X11/Xlib.h>

#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return 1;
    }
    XDestroyWindow(display, static_cast<Window>(std::stoul(argv[1], nullptr, 0)));
    XSync(display, False);
    XCloseDisplay(display);
    return 0;
}
