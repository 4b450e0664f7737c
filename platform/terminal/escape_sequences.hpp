// Every escape sequence the terminal output sends, each named once: what it
// draws with, what it asks the terminal, and how it leaves the screen. The
// bytes are those of the VT100 family and xterm, which every terminal the
// output draws on understands, and kitty's graphics.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace platform::sequence {

inline constexpr char escape = '\x1B';
inline constexpr std::string_view control_sequence_introducer = "\x1B[";
// ST, which ends the strings of DCS, OSC and APC (terminals also take BEL).
inline constexpr std::string_view string_terminator = "\x1B\\";

// Sequences made of others, at compile time: `joined<a, b>` is a then b.
template <const std::string_view&... parts>
inline constexpr auto joined_bytes = [] {
    std::array<char, (parts.size() + ...)> bytes{};
    auto at = bytes.begin();
    ((at = std::copy(parts.begin(), parts.end(), at)), ...);
    return bytes;
}();
template <const std::string_view&... parts>
inline constexpr std::string_view joined{joined_bytes<parts...>.data(),
                                         joined_bytes<parts...>.size()};

// The screen.
inline constexpr std::string_view alternate_screen_on = "\x1B[?1049h";
inline constexpr std::string_view alternate_screen_off = "\x1B[?1049l";
inline constexpr std::string_view cursor_hidden = "\x1B[?25l";
inline constexpr std::string_view cursor_shown = "\x1B[?25h";
inline constexpr std::string_view cursor_home = "\x1B[H";
inline constexpr std::string_view save_cursor =
    "\x1B"
    "7";  // DECSC
inline constexpr std::string_view restore_cursor =
    "\x1B"
    "8";  // DECRC
// From the cursor to the end of its line.
inline constexpr std::string_view erase_line_right = "\x1B[K";
inline constexpr std::string_view white_on_black = "\x1B[0;97;40m";
inline constexpr std::string_view attributes_off = "\x1B[0m";
inline constexpr std::string_view erase_screen = "\x1B[2J";
// The picture's background: every cell black.
inline constexpr std::string_view clear_screen = joined<white_on_black, erase_screen>;
// The screen as a shell expects it: blank, in the terminal's own colours.
inline constexpr std::string_view plain_clear_screen = joined<attributes_off, erase_screen>;

// A sixel image with pixels left unset where it paints nothing (P2=1); its
// pixels follow.
inline constexpr std::string_view sixel_image_start = "\x1BP0;1;0q";

// Kitty graphics.
inline constexpr std::string_view delete_kitty_images = "\x1B_Ga=d,d=A,q=2\x1B\\";
// How an image that is sent and placed at once (a=T) begins.
inline constexpr std::string_view kitty_image_start = "\x1B_Ga=T,";
// How each further chunk of an image's data begins.
inline constexpr std::string_view kitty_chunk_start = "\x1B_G";

// What the terminal is asked (terminal_query.hpp).
inline constexpr std::string_view kitty_graphics_query =
    "\x1B_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1B\\";  // a 1 x 1 test image
inline constexpr std::string_view text_area_px_query = "\x1B[14t";
inline constexpr std::string_view cursor_shown_query = "\x1B[?25$p";        // DECRQM 25
inline constexpr std::string_view alternate_screen_query = "\x1B[?1049$p";  // DECRQM 1049
inline constexpr std::string_view device_attributes_query = "\x1B[c";       // Primary DA

// The cursor `columns` cells to the right.
inline std::string cursor_forward(int columns) {
    return std::string(control_sequence_introducer) + std::to_string(columns) + "C";
}

// The cursor to `row` and `column`, counted from 0 (the sequence counts from 1).
inline std::string cursor_to(int row, int column) {
    return std::string(control_sequence_introducer) + std::to_string(row + 1) + ";" +
           std::to_string(column + 1) + "H";
}

}  // namespace platform::sequence
