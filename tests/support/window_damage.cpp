#include "window_damage.hpp"

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>

#include <algorithm>
#include <cstdlib>

namespace stars_test {

namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

struct WindowDamage::Connection {
    Display* display = nullptr;
    Damage damage = 0;
    int event_base = 0;

    // The damage goes with the connection (and with the window before that:
    // destroying it again would be an X error).
    ~Connection() { XCloseDisplay(display); }
};

std::unique_ptr<WindowDamage> WindowDamage::watch(const std::string& display,
                                                  const std::string& window) {
    auto connection = std::make_unique<Connection>();
    connection->display = XOpenDisplay(display.c_str());
    if (connection->display == nullptr) {
        return nullptr;
    }
    int error_base = 0;
    if (XDamageQueryExtension(connection->display, &connection->event_base, &error_base) == 0) {
        return nullptr;
    }
    const auto id = static_cast<Drawable>(std::strtoul(window.c_str(), nullptr, 0));
    connection->damage = XDamageCreate(connection->display, id, XDamageReportRawRectangles);
    auto watching = std::unique_ptr<WindowDamage>(new WindowDamage(std::move(connection)));
    // The server reports the whole window as the damage is created.
    watching->clear();
    return watching;
}

WindowDamage::WindowDamage(std::unique_ptr<Connection> connection)
    : connection_(std::move(connection)) {}

WindowDamage::~WindowDamage() = default;

void WindowDamage::clear() {
    count_for(std::chrono::milliseconds(0));
}

WindowDamage::Drawn WindowDamage::count_for(std::chrono::milliseconds duration) {
    Display* display = connection_->display;
    Drawn drawn;
    const auto deadline = Clock::now() + duration;
    while (true) {
        XSync(display, False);
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == connection_->event_base + XDamageNotify) {
                const auto& notify = reinterpret_cast<const XDamageNotifyEvent&>(event);
                ++drawn.rectangles;
                drawn.largest_area = std::max(
                    drawn.largest_area, static_cast<long>(notify.area.width) * notify.area.height);
            }
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            return drawn;
        }
        pollfd ready{ConnectionNumber(display), POLLIN, 0};
        poll(&ready, 1, static_cast<int>(left.count()));
    }
}

}  // namespace stars_test
