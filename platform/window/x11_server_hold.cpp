#include "platform/window/x11_server_hold.hpp"

#include <X11/Xlib.h>

#include <chrono>
#include <thread>

namespace platform {

namespace {

constexpr int connection_tries = 5;
constexpr std::chrono::milliseconds between_tries{20};

}  // namespace

X11ServerHold::X11ServerHold(const DisplayEnvironment& environment) {
    if (!tries_x11(environment)) {
        return;
    }
    for (int attempt = 1; attempt <= connection_tries; ++attempt) {
        connection_ = XOpenDisplay(environment.display.c_str());
        if (connection_ != nullptr || attempt == connection_tries) {
            return;
        }
        std::this_thread::sleep_for(between_tries);
    }
}

std::optional<bool> X11ServerHold::renders_directly() const {
    if (connection_ == nullptr) {
        return std::nullopt;
    }
    int opcode = 0;
    int first_event = 0;
    int first_error = 0;
    return XQueryExtension(connection_, "DRI3", &opcode, &first_event, &first_error) != 0 ||
           XQueryExtension(connection_, "DRI2", &opcode, &first_event, &first_error) != 0;
}

X11ServerHold::~X11ServerHold() {
    if (connection_ != nullptr) {
        XCloseDisplay(connection_);
    }
}

}  // namespace platform
