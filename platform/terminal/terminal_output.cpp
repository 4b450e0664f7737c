#include "platform/terminal/terminal_output.hpp"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "platform/terminal/cell_output.hpp"
#include "platform/terminal/cell_picture.hpp"
#include "platform/terminal/escape_sequences.hpp"
#include "platform/terminal/layout.hpp"
#include "platform/terminal/pixel_picture.hpp"
#include "platform/terminal/terminal_session.hpp"

namespace platform {

namespace {

using sequence::clear_screen;
using sequence::delete_kitty_images;

// No terminal tells its refresh rate: 60 a second. Sixel 40 a second: a
// terminal decodes every image it gets, and at 60 xterm spends some 50 % more
// of a core on the star field than at 40 (docs/benchmarks.md), while the
// stars still move smoothly.
constexpr std::chrono::nanoseconds terminal_refresh_period{16'666'667};
constexpr std::chrono::nanoseconds sixel_refresh_period{25'000'000};

using RealClock = std::chrono::steady_clock;

}  // namespace

bool is_terminal(int output_fd) {
    return isatty(output_fd) == 1;
}

TerminalOutput::TerminalOutput(int output_fd) : output_fd_(output_fd) {}

TerminalOutput::~TerminalOutput() = default;

bool TerminalOutput::open(std::string& why_not) {
    session_ = TerminalSession::take(output_fd_, why_not);
    if (session_ == nullptr) {
        return false;
    }
    try {
        // Keys typed before the terminal answered.
        decoder_.decode(session_->replies().other, RealClock::now(), early_keys_);
        lay_out();
    } catch (...) {
        // An output that did not open is never released: the terminal is
        // given back before the failure goes on to the run-time's report.
        session_.reset();
        throw;
    }
    return true;
}

// Chosen when the terminal is opened, by the way of drawing found then.
std::chrono::nanoseconds TerminalOutput::refresh_period() const {
    if (pixels_ != nullptr && pixels_->protocol() == PixelProtocol::sixel) {
        return sixel_refresh_period;
    }
    return terminal_refresh_period;
}

// Sixel before kitty when a terminal offers both (docs/benchmarks.md compares
// their bytes).
void TerminalOutput::lay_out() {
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
    } else {
        const char* term = std::getenv("TERM");
        const char* device = ttyname(output_fd_);
        cells_ = std::make_unique<CellPicture>(
            lay_out_cells(size),
            cell_characters_for(replies.vt102_only, term == nullptr ? "" : term,
                                device == nullptr ? "" : device));
        const CellLayout& layout = cells_->layout();
        shown_cells_.assign(static_cast<std::size_t>(layout.columns) * layout.rows, U' ');
    }
    bytes += clear_screen;
    const TerminalSize painted = believable_size(size);
    bytes += painted_cells(painted.columns, painted.rows);
    (void)session_->write(bytes);
    cleared_ = true;
}

bool TerminalOutput::take_input(pc::KeyBuffer& keys, const pc::ScreenFrame& /*shown*/) {
    for (std::string& key : early_keys_) {
        keys.push(std::move(key));
    }
    early_keys_.clear();
    return handle_input(keys);
}

// Takes the bytes the terminal sent; its keys go into `keys`. False once the
// terminal's input has ended.
bool TerminalOutput::handle_input(pc::KeyBuffer& key_buffer) {
    if (session_->input_fd() < 0) {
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
        key_buffer.push(std::move(key));
    }
    return input_open;
}

void TerminalOutput::present(const pc::ScreenFrame& frame) {
    if (released_) {
        return;  // the screen is the user's again
    }
    // A resized terminal, or one that was given to the shell while stopped,
    // is cleared and drawn anew.
    const bool resized = TerminalSession::take_resized();
    const bool continued = TerminalSession::take_continued();
    if (resized || continued) {
        lay_out();
    }
    // The terminal output keeps its own copy of what it showed (cells or
    // tiles): the text cells redraw what lies under the frame's changes, the
    // tiles compare their pixels with the ones they sent.
    if (!cleared_ && frame.changes.empty()) {
        return;
    }
    const int width_px = frame.width_px;
    if (pixels_ != nullptr) {
        pixels_->send_changes(frame.indices, width_px, cleared_,
                              [this](std::string_view bytes) { return session_->write(bytes); });
    } else {
        const std::vector<char32_t>& cells =
            cells_->cells_of(frame.indices, width_px, frame.changes);
        const CellLayout& layout = cells_->layout();
        const std::span<const std::uint8_t> rows = cells_->redrawn_rows();
        (void)session_->write(cell_changes(shown_cells_, cells, layout, rows));
        for (int row = 0; row < layout.rows; ++row) {
            if (rows[static_cast<std::size_t>(row)] != 0) {
                const auto first = static_cast<std::ptrdiff_t>(row) * layout.columns;
                std::copy_n(cells.begin() + first, layout.columns, shown_cells_.begin() + first);
            }
        }
    }
    cleared_ = false;
}

void TerminalOutput::release() {
    if (session_ != nullptr) {
        session_->give_back();
    }
    released_ = true;
}

}  // namespace platform
