// What the terminal says about itself, asked at start rather than guessed
// from TERM: whether it draws sixel images (attribute 4 in its Primary Device
// Attributes) or kitty graphics (its answer to a graphics query), its size in
// pixels, and whether the cursor is shown and the alternate screen on, so that
// both can be left as found. The Device Attributes request goes last: every
// terminal answers it, and answers in order, so its answer ends the wait.
// A terminal that knows none of the queries prints them as text, so none may
// stay on the user's screen: only the question whether the alternate screen
// is on already is asked on the screen the program found, its text erased
// at once (the cursor saved before, put back after, the rest of the line
// erased); every other query is asked on the alternate screen, which the
// session clears before drawing. Behind a terminal multiplexer (tmux, GNU
// screen) the kitty query is not asked at all: tmux takes a bare APC string
// as the pane's title, and its passthrough is off by default.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/terminal/escape_sequences.hpp"

namespace platform {

// On the screen found: whether the alternate screen is on, its text erased.
inline constexpr std::string_view main_screen_queries =
    sequence::joined<sequence::save_cursor, sequence::alternate_screen_query,
                     sequence::restore_cursor, sequence::erase_line_right>;

// On the alternate screen: the text area in pixels, whether the cursor is
// shown, then the Device Attributes; kitty graphics first where they can be
// asked.
inline constexpr std::string_view alternate_screen_queries =
    sequence::joined<sequence::text_area_px_query, sequence::cursor_shown_query,
                     sequence::device_attributes_query>;
inline constexpr std::string_view alternate_screen_queries_with_kitty =
    sequence::joined<sequence::kitty_graphics_query, alternate_screen_queries>;

// Whether the terminal is a multiplexer's pane: TMUX or STY set, or TERM one
// of theirs (screen, screen-256color, tmux-256color, ...). Each may be null.
bool behind_multiplexer(const char* tmux, const char* sty, const char* term);

struct TerminalReplies {
    bool answered = false;  // the Device Attributes came
    bool sixel = false;
    bool kitty = false;
    // The Device Attributes of a bare VT102 (ESC [ ? 6 c): the Linux console's,
    // and some emulators' too.
    bool vt102_only = false;
    int width_px = 0;
    int height_px = 0;
    std::optional<bool> cursor_shown;
    std::optional<bool> alternate_screen;
    // Whatever else came meanwhile: keys typed before the answers.
    std::string other;
};

// What `bytes`, all that came back so far, say. The session sends the queries
// in raw mode, so that the answers are neither echoed nor held back.
TerminalReplies parse_replies(std::string_view bytes);

}  // namespace platform
