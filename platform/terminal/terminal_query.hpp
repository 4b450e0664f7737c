// What the terminal says about itself, asked at start rather than guessed
// from TERM: whether it draws sixel images (attribute 4 in its Primary Device
// Attributes) or kitty graphics (its answer to a graphics query), its size in
// pixels, and whether the cursor is shown and the alternate screen on, so that
// both can be left as found. The Device Attributes request goes last: every
// terminal answers it, and answers in order, so its answer ends the wait.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/terminal/escape_sequences.hpp"

namespace platform {

// Kitty graphics, the text area in pixels, whether the cursor is shown and the
// alternate screen on, then the Device Attributes.
inline constexpr std::string_view terminal_queries =
    sequence::joined<sequence::kitty_graphics_query, sequence::text_area_px_query,
                     sequence::cursor_shown_query, sequence::alternate_screen_query,
                     sequence::device_attributes_query>;

struct TerminalReplies {
    bool answered = false;  // the Device Attributes came
    bool sixel = false;
    bool kitty = false;
    // The Device Attributes of the Linux console: a bare VT102 (ESC [ ? 6 c).
    bool linux_console = false;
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
