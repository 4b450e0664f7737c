#include "platform/window/x11_server_hold.hpp"

#include <X11/Xlib.h>

#include <chrono>
#include <thread>

#include "platform/window/standard_error_capture.hpp"

namespace platform {

namespace {

constexpr int connection_tries = 5;
constexpr std::chrono::milliseconds between_tries{20};

// The server's words as one line: the library writes them as they came, and
// adds a line end of its own.
std::string one_line(std::string_view text) {
    std::string line;
    bool space = false;
    for (const char c : text) {
        const bool blank = c == ' ' || c == '\n' || c == '\r' || c == '\t';
        if (blank) {
            space = !line.empty();
            continue;
        }
        if (space) {
            line += ' ';
            space = false;
        }
        line += c;
    }
    return line;
}

}  // namespace

X11ServerHold::X11ServerHold(const DisplayEnvironment& environment) {
    if (!tries_x11(environment)) {
        return;
    }
    for (int attempt = 1; attempt <= connection_tries; ++attempt) {
        std::string said;
        {
            const StandardErrorCapture capture;
            connection_ = XOpenDisplay(environment.display.c_str());
            said = capture.text();
        }
        if (connection_ != nullptr) {
            return;
        }
        // A server that resets takes no connection for a moment; one that
        // answers with its reason has said no for good.
        if (std::string reason = one_line(said); !reason.empty()) {
            refusal_ = std::move(reason);
            return;
        }
        if (attempt < connection_tries) {
            std::this_thread::sleep_for(between_tries);
        }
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
