#include "platform/window/x11_properties.hpp"

#include <X11/Xatom.h>

#include <algorithm>
#include <climits>

namespace platform {

std::vector<unsigned long> property_items(Display* display, Window window, const char* name,
                                          Atom type) {
    const Atom property = XInternAtom(display, name, False);
    Atom actual_type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long left = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> items;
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
    return std::find(items.begin(), items.end(), item) != items.end();
}

// An EWMH window manager names a window of its own on the root window, which
// names itself again; a stale name from a window manager that has gone does not.
bool window_manager_supports(Display* display, const char* feature) {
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
                 XInternAtom(display, feature, False));
}

}  // namespace platform
