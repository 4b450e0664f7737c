#include "platform/screen/window_display.hpp"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>
#include <variant>

#include "platform/posix_io.hpp"
#include "platform/screen/screenshot.hpp"
#include "platform/screen/sdl_window.hpp"

namespace platform {

using RealClock = MachineClock::RealClock;

WindowDisplay::WindowDisplay() : clock_(RealClock::now(), refresh_period_) {}

WindowDisplay::~WindowDisplay() = default;

bool WindowDisplay::set_video_mode(common::VideoMode number) {
    used_ = true;
    if (window_ == nullptr) {
        window_ = SdlWindow::open(&refusal_reason_);
        if (window_ == nullptr) {
            return false;
        }
        refresh_period_ = window_->refresh_period();
        const RealClock::time_point now = RealClock::now();
        clock_ = MachineClock(now, refresh_period_);
        next_refresh_ = now;
    }
    if (!screen_.set_mode(number)) {
        return false;
    }
    charge(service_cost::mode_set);
    catch_up();
    return true;
}

// A mode set takes its time in real time too, as a monitor's switch does:
// the machine is not left up to a refresh ahead, so that the quit sequence's
// two mode sets keep the window on screen for their 10 ms.
void WindowDisplay::catch_up() {
    while (window_ != nullptr) {
        const RealClock::time_point now = RealClock::now();
        refresh_if_due(now);
        if (clock_.machine_time() <= now) {
            return;
        }
        std::this_thread::sleep_until(std::min(clock_.machine_time(), next_refresh_));
    }
}

void WindowDisplay::place_cursor(int row, int column) {
    used_ = true;
    charge(service_cost::cursor_placement);
    screen_.place_cursor(row, column);
}

void WindowDisplay::write_line(std::string_view text) {
    used_ = true;
    charge(service_cost::character * static_cast<int>(text.size()));
    screen_.write_line(text);
}

// A frame without stars polls the keyboard a thousand times a second, and each
// look at the X server's events costs a system call: the window's events are
// taken at most once in every event interval of real time.
void WindowDisplay::handle_events() {
    if (window_ == nullptr) {
        return;
    }
    const RealClock::time_point now = RealClock::now();
    if (now - events_taken_at_ < event_interval) {
        return;
    }
    events_taken_at_ = now;
    window_->handle_events(keys_);
    if (window_->take_screenshot_request()) {
        write_screenshot_file();
    }
}

// A screenshot that cannot be written costs the run nothing but a line.
void WindowDisplay::write_screenshot_file() const {
    const ScreenshotResult result = write_screenshot(screen_);
    if (const auto* failed = std::get_if<ScreenshotFailed>(&result)) {
        (void)write_all(STDERR_FILENO, "stars: " + failed->reason + "\n");
    }
}

bool WindowDisplay::window_closed() const {
    return window_ != nullptr && window_->closed();
}

// The machine sleeps while it is ahead of real time; a refresh that falls due
// meanwhile is drawn at once, so that the window keeps the display's rate.
void WindowDisplay::keep_pace() {
    while (true) {
        const RealClock::time_point now = RealClock::now();
        refresh_if_due(now);
        const std::optional<RealClock::time_point> wake = clock_.wake_time(now);
        if (!wake) {
            return;
        }
        std::this_thread::sleep_until(std::min(*wake, next_refresh_));
    }
}

void WindowDisplay::refresh_if_due(RealClock::time_point now) {
    if (now < next_refresh_) {
        return;
    }
    window_->present(screen_);
    next_refresh_ += refresh_period_;
    if (next_refresh_ <= now) {
        // Refreshes missed (a slow host) are not drawn in a row to catch up.
        next_refresh_ = now + refresh_period_;
    }
}

bool WindowDisplay::wait_for_input(int fd) {
    while (true) {
        int timeout_ms = -1;
        if (window_ != nullptr) {
            const auto until_refresh =
                std::chrono::ceil<std::chrono::milliseconds>(next_refresh_ - RealClock::now());
            timeout_ms = static_cast<int>(std::max<std::int64_t>(until_refresh.count(), 1));
        }
        pollfd input{fd, POLLIN, 0};
        const int ready = poll(&input, 1, timeout_ms);
        if (ready > 0 || (ready < 0 && errno != EINTR)) {
            return true;  // the read that follows tells input, end and error apart
        }
        if (window_ != nullptr) {
            handle_events();
            if (window_closed()) {
                return false;
            }
            refresh_if_due(RealClock::now());
        }
    }
}

}  // namespace platform
