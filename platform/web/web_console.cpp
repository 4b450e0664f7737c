#include "platform/web/web_console.hpp"

#include "platform/web/web_bridge.hpp"

namespace platform {

namespace {

bool is_text_mode(common::VideoMode mode) {
    return mode == common::VideoMode::text_80x25 || mode == common::VideoMode::text_40x25;
}

}  // namespace

// The text lands on a text screen: a graphics screen is first set to the
// 80-column text mode, as the run-time's own output would find it. Lines end
// with CR LF; a line without its end waits for it (or for the key wait).
void WebConsole::write(std::string_view bytes) {
    if (!is_text_mode(display_.current_mode().number)) {
        display_.set_video_mode(common::VideoMode::text_80x25);
    }
    for (const char c : bytes) {
        if (c == '\r') {
            continue;
        }
        if (c == '\n') {
            display_.write_line(line_);
            line_.clear();
            continue;
        }
        line_.push_back(c);
    }
}

void WebConsole::write_error(std::string_view bytes) {
    stars_log(std::string(bytes).c_str());
}

void WebConsole::read_key_after_pause(std::chrono::milliseconds pause) {
    if (!line_.empty()) {
        display_.write_line(line_);
        line_.clear();
    }
    (void)display_.wait_for_key_after(pause);
}

}  // namespace platform
