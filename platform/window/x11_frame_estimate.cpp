/*
 * Opens a short-lived connection to the X server, asks the window manager through the root window
 * about an unmapped 640 x 480 window, and waits for the answer as a property change on that
 * window. The connection object swaps Xlib's process-wide error handler for its own lifetime, so
 * each early return also restores it and closes the display.
 */
#include "platform/window/x11_frame_estimate.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <chrono>

#include "platform/window/x11_properties.hpp"

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::chrono::milliseconds answer_wait{100};

// Errors on the connection of the estimate (a check window of a window
// manager that has gone) are no reason to end the program, which Xlib's own
// handler would do; nothing else talks to an X server meanwhile.
int ignore_x_error(Display* /*display*/, XErrorEvent* /*error*/) {
    return 0;
}

class Connection {
  public:
    Connection() : display_(XOpenDisplay(nullptr)) {
        if (display_ != nullptr) {
            previous_ = XSetErrorHandler(ignore_x_error);
        }
    }
    ~Connection() {
        if (display_ != nullptr) {
            // Errors arrive late: the round trip brings in those of the last requests, the
            // window's destruction among them, while they are still ignored.
            XSync(display_, False);
            XSetErrorHandler(previous_);
            XCloseDisplay(display_);
        }
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    [[nodiscard]] Display* display() const { return display_; }

  private:
    Display* display_;
    XErrorHandler previous_ = nullptr;
};

// Whether the property `extents` of `window` changed before the deadline.
bool property_changes(Display* display, Window window, Atom extents) {
    const Clock::time_point deadline = Clock::now() + answer_wait;
    while (true) {
        // Emptied before the poll: events Xlib has already read into its queue no longer make the
        // socket readable, so polling first could sleep past the answer.
        while (XPending(display) > 0) {
            XEvent event{};
            XNextEvent(display, &event);
            if (event.type == PropertyNotify && event.xproperty.window == window &&
                event.xproperty.atom == extents) {
                return true;
            }
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            return false;
        }
        // The cast rounds down, so one is added: 99.4 ms left polls for 100 ms, not 99. The result
        // can be ignored, as the loop checks queue and deadline again.
        pollfd connection{ConnectionNumber(display), POLLIN, 0};
        (void)poll(&connection, 1, static_cast<int>(left.count()) + 1);
    }
}

}  // namespace

std::optional<FrameExtent> told_frame() {
    const Connection connection;
    Display* display = connection.display();
    if (display == nullptr || !window_manager_supports(display, "_NET_REQUEST_FRAME_EXTENTS")) {
        return std::nullopt;
    }
    const Window root = DefaultRootWindow(display);
    const Window window = XCreateSimpleWindow(display, root, 0, 0, 640, 480, 0, 0, 0);
    // Selected before the request goes out, or a quick answer would raise no event here.
    XSelectInput(display, window, PropertyChangeMask);
    const Atom extents = XInternAtom(display, "_NET_FRAME_EXTENTS", False);
    XEvent request{};
    request.xclient.type = ClientMessage;
    request.xclient.window = window;
    request.xclient.message_type = XInternAtom(display, "_NET_REQUEST_FRAME_EXTENTS", False);
    request.xclient.format = 32;
    XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &request);
    XFlush(display);
    std::optional<FrameExtent> frame;
    if (property_changes(display, window, extents)) {
        // Left, right, top, bottom.
        const auto sides = property_items(display, window, "_NET_FRAME_EXTENTS", XA_CARDINAL);
        // Sides of 1, 1, 24 and 1 give 2 and 25; another count leaves the result empty.
        if (sides.size() == 4) {
            frame = FrameExtent{static_cast<int>(sides[0] + sides[1]),
                                static_cast<int>(sides[2] + sides[3])};
        }
    }
    XDestroyWindow(display, window);
    return frame;
}

}  // namespace platform
