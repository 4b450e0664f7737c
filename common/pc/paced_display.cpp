#include "common/pc/paced_display.hpp"

#include <algorithm>

namespace pc {

PacedDisplay::PacedDisplay(DisplayOutput& output, RealTime& time)
    : clock_(time.now(), default_refresh_period), output_(output), time_(time) {}

bool PacedDisplay::set_video_mode(common::VideoMode number) {
    used_ = true;
    // The first mode set opens the output, and the opening is the monitor's
    // switch: it has taken its real time already, the mode set's own cost is
    // not added to it.
    const bool opens = !open_ && !released_;
    if (opens && !open_output()) {
        return false;
    }
    if (!screen_.set_mode(number)) {
        return false;
    }
    if (showing()) {
        // The next refresh: a period from now, or the output's next signal.
        first_frame_due_ = time_.now() + refresh_period_;
        if (const std::optional<long> signal = output_.picture_signal()) {
            presented_signal_ = *signal;
        }
    }
    if (open_ && !opens) {
        // The wait is catch_up's, not the pace's: the new mode's blank screen
        // is not the first frame to show.
        (void)clock_.charge(service_cost::mode_set);
        catch_up();
    }
    return true;
}

bool PacedDisplay::open_output() {
    if (!output_.open(refusal_reason_)) {
        return false;
    }
    open_ = true;
    refresh_period_ = output_.refresh_period();
    const RealClock::time_point now = time_.now();
    clock_ = MachineClock(now, refresh_period_);
    next_refresh_ = now + refresh_period_;
    return true;
}

// After a mode set the machine is not left up to a refresh ahead: refreshes
// go on while it waits for real time.
void PacedDisplay::catch_up() {
    while (open_) {
        const RealClock::time_point now = time_.now();
        refresh_if_due(now);
        if (clock_.machine_time() <= now) {
            return;
        }
        time_.sleep_until(std::min(clock_.machine_time(), next_refresh_));
    }
}

void PacedDisplay::place_cursor(int row, int column) {
    used_ = true;
    charge(service_cost::cursor_placement);
    screen_.place_cursor(row, column);
}

void PacedDisplay::write_line(std::string_view text) {
    used_ = true;
    charge(service_cost::character * static_cast<int>(text.size()));
    screen_.write_line(text);
}

void PacedDisplay::release() {
    if (showing()) {
        output_.release();
    }
    released_ = true;
}

bool PacedDisplay::take_input() {
    if (!showing() || closed_) {
        return !closed_;
    }
    const RealClock::time_point now = time_.now();
    if (now - input_taken_at_ < input_interval) {
        return true;
    }
    input_taken_at_ = now;
    closed_ = !output_.take_input(keys_, frame(false));
    return !closed_;
}

// The machine sleeps while it is ahead of real time; a refresh that falls due
// meanwhile is drawn at once, so that the output keeps its rate.
void PacedDisplay::keep_pace() {
    while (true) {
        const RealClock::time_point now = time_.now();
        refresh_if_due(now);
        const std::optional<RealClock::time_point> wake = clock_.wake_time(now);
        if (!wake) {
            return;
        }
        present_first_frame_before_waiting();
        time_.sleep_until(std::min(*wake, next_refresh_));
    }
}

void PacedDisplay::refresh_if_due(RealClock::time_point now) {
    // An output with a picture signal is due once for each signal, however
    // uneven they come; the others at their period. The period goes on as
    // the time of the next refresh that the sleeps aim at, signal or none.
    const std::optional<long> signal = output_.picture_signal();
    const bool due = signal ? *signal != presented_signal_ : now >= next_refresh_;
    if (now >= next_refresh_) {
        next_refresh_ += refresh_period_;
        if (next_refresh_ <= now) {
            // Refreshes missed (a slow host) are not drawn in a row to catch up.
            next_refresh_ = now + refresh_period_;
        }
    }
    if (first_frame_due_) {
        if (signal ? due : now >= *first_frame_due_) {
            present_first_frame();
        }
        return;
    }
    if (!due) {
        return;
    }
    if (signal) {
        presented_signal_ = *signal;
    }
    // Released, the window still shows the end of the run (the text mode put
    // back); an output that gave its screen back draws nothing itself.
    present();
}

void PacedDisplay::present_first_frame_before_waiting() {
    if (first_frame_due_) {
        present_first_frame();
    }
}

void PacedDisplay::present_first_frame() {
    first_frame_due_.reset();
    if (const std::optional<long> signal = output_.picture_signal()) {
        presented_signal_ = *signal;
    }
    present();
}

void PacedDisplay::present_now() {
    if (open_) {
        present();
    }
}

bool PacedDisplay::wait_for_key_after(std::chrono::milliseconds pause) {
    if (!open_) {
        return false;
    }
    present_first_frame_before_waiting();
    const RealClock::time_point until = time_.now() + pause;
    for (RealClock::time_point now = time_.now(); now < until; now = time_.now()) {
        refresh_if_due(now);
        time_.sleep_until(std::min(until, next_refresh_));
    }
    (void)output_.take_input(keys_, frame(false));
    while (keys_.take()) {
    }
    while (true) {
        refresh_if_due(time_.now());
        closed_ = !output_.take_input(keys_, frame(false)) || closed_;
        if (keys_.take()) {
            return true;
        }
        if (closed_) {
            return false;
        }
        time_.sleep_until(std::max(next_refresh_, time_.now() + input_interval));
    }
}

void PacedDisplay::present() {
    whole_ = screen_.take_changes(changes_);
    if (whole_) {
        screen_.draw_picture(picture_);
    } else {
        screen_.draw_picture(picture_, changes_);
    }
    picture_width_px_ = screen_.picture_width_px();
    output_.present(frame(true));
}

ScreenFrame PacedDisplay::frame(bool with_changes) const {
    ScreenFrame shown{picture_, picture_width_px_, {}, false};
    if (with_changes) {
        shown.changes = changes_;
        shown.whole = whole_;
    }
    return shown;
}

bool PacedDisplay::wait_for_input(const InputWait& input_ready) {
    while (!closed_) {
        std::optional<RealClock::time_point> until;
        if (showing()) {
            present_first_frame_before_waiting();
            until = next_refresh_;
        }
        if (input_ready(until)) {
            return true;  // the read that follows tells input, end and error apart
        }
        if (showing() && take_input()) {
            refresh_if_due(time_.now());
        }
    }
    return false;
}

}  // namespace pc
