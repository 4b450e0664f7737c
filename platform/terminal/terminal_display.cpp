#include "platform/terminal/terminal_display.hpp"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <thread>

#include "platform/terminal/cell_output.hpp"
#include "platform/terminal/cell_picture.hpp"
#include "platform/terminal/escape_sequences.hpp"
#include "platform/terminal/layout.hpp"
#include "platform/terminal/pixel_picture.hpp"
#include "platform/terminal/terminal_session.hpp"

namespace platform {

using RealClock = MachineClock::RealClock;

using sequence::clear_screen;
using sequence::delete_kitty_images;

TerminalDisplay::TerminalDisplay(int output_fd)
    : output_fd_(output_fd), clock_(RealClock::now(), refresh_period_) {}

TerminalDisplay::~TerminalDisplay() = default;

std::optional<TerminalDrawing> TerminalDisplay::drawing() const {
    return drawing_;
}

bool TerminalDisplay::set_video_mode(common::VideoMode number) {
    used_ = true;
    if (session_ == nullptr && !given_back_) {
        session_ = TerminalSession::take(output_fd_);
        if (session_ == nullptr) {
            return false;
        }
        const RealClock::time_point now = RealClock::now();
        clock_ = MachineClock(now, refresh_period_);
        next_refresh_ = now;
        // Keys typed before the terminal answered.
        std::vector<std::string> early;
        decoder_.decode(session_->replies().other, now, early);
        for (std::string& key : early) {
            keys_.push(std::move(key));
        }
        lay_out();
    }
    if (!screen_.set_mode(number)) {
        return false;
    }
    charge(service_cost::mode_set);
    return true;
}

void TerminalDisplay::place_cursor(int row, int column) {
    used_ = true;
    charge(service_cost::cursor_placement);
    screen_.place_cursor(row, column);
}

void TerminalDisplay::write_line(std::string_view text) {
    used_ = true;
    charge(service_cost::character * static_cast<int>(text.size()));
    screen_.write_line(text);
}

// Sixel before kitty when a terminal offers both: its images of a mostly black
// screen are a small fraction of kitty's plain pixels (docs/benchmarks.md).
void TerminalDisplay::lay_out() {
    const TerminalReplies& replies = session_->replies();
    const TerminalSize size = session_->size();
    cells_.reset();
    pixels_.reset();
    std::string bytes;
    const std::optional<PixelLayout> pixel_layout =
        replies.sixel || replies.kitty ? lay_out_pixels(size) : std::nullopt;
    if (pixel_layout) {
        const PixelProtocol protocol = replies.sixel ? PixelProtocol::sixel : PixelProtocol::kitty;
        if (protocol == PixelProtocol::kitty) {
            session_->uses_kitty_images();
            bytes += delete_kitty_images;
        }
        pixels_ = std::make_unique<PixelPicture>(*pixel_layout, protocol);
        drawing_ =
            protocol == PixelProtocol::sixel ? TerminalDrawing::sixel : TerminalDrawing::kitty;
    } else {
        cells_ = std::make_unique<CellPicture>(lay_out_cells(size));
        const CellLayout& layout = cells_->layout();
        shown_cells_.assign(static_cast<std::size_t>(layout.columns) * layout.rows, U' ');
        drawing_ = TerminalDrawing::cells;
    }
    bytes += clear_screen;
    session_->write(bytes);
    cleared_ = true;
}

bool TerminalDisplay::handle_input() {
    if (session_ == nullptr || given_back_ || session_->input_fd() < 0) {
        return true;
    }
    const RealClock::time_point now = RealClock::now();
    std::string input;
    const bool input_open = session_->read_input(input);
    std::vector<std::string> keys;
    decoder_.decode(input, now, keys);
    // A lone Escape whose wait is over.
    decoder_.decode({}, now, keys);
    for (std::string& key : keys) {
        keys_.push(std::move(key));
    }
    return input_open;
}

// The machine sleeps while it is ahead of real time; a refresh that falls due
// meanwhile is drawn at once.
void TerminalDisplay::keep_pace() {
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

void TerminalDisplay::refresh_if_due(RealClock::time_point now) {
    if (now < next_refresh_) {
        return;
    }
    refresh();
    next_refresh_ += refresh_period_;
    if (next_refresh_ <= now) {
        next_refresh_ = now + refresh_period_;
    }
}

void TerminalDisplay::refresh() {
    if (session_ == nullptr || given_back_) {
        return;
    }
    // A resized terminal, or one that was given to the shell while stopped,
    // is cleared and drawn anew.
    const bool resized = TerminalSession::take_resized();
    const bool continued = TerminalSession::take_continued();
    if (resized || continued) {
        lay_out();
    }
    // The terminal display keeps its own copy of what it showed (cells or
    // tiles); the screen's changes only tell whether there is anything to do.
    screen_.take_changes(changes_);
    if (!cleared_ && changes_.empty()) {
        return;
    }
    screen_.draw_picture(indices_);
    const int width_px = screen_.picture_width_px();
    std::string bytes;
    if (pixels_ != nullptr) {
        bytes = pixels_->changes(indices_, width_px, cleared_);
    } else {
        std::vector<char32_t> cells = cells_->cells_of(indices_, width_px);
        bytes = cell_changes(shown_cells_, cells, cells_->layout());
        shown_cells_ = std::move(cells);
    }
    session_->write(bytes);
    cleared_ = false;
}

void TerminalDisplay::wait_for_input(int fd) {
    while (true) {
        int timeout_ms = -1;
        if (session_ != nullptr && !given_back_) {
            const auto until_refresh =
                std::chrono::ceil<std::chrono::milliseconds>(next_refresh_ - RealClock::now());
            timeout_ms = static_cast<int>(std::max<std::int64_t>(until_refresh.count(), 1));
        }
        pollfd input{fd, POLLIN, 0};
        const int ready = poll(&input, 1, timeout_ms);
        if (ready > 0 || (ready < 0 && errno != EINTR)) {
            return;  // the read that follows tells input, end and error apart
        }
        refresh_if_due(RealClock::now());
    }
}

void TerminalDisplay::give_back() {
    if (session_ != nullptr && !given_back_) {
        session_->give_back();
    }
    given_back_ = true;
}

}  // namespace platform
