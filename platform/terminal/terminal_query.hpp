// What the terminal says about itself, asked at start rather than guessed
// from TERM: whether it draws sixel images (attribute 4 in its Primary Device
// Attributes) or kitty graphics (its answer to a graphics query), its size in
// pixels, and whether the cursor is shown and the alternate screen on, so that
// both can be left as found. The Device Attributes request goes last: every
// terminal answers it, and answers in order, so its answer ends the wait.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

inline constexpr std::string_view terminal_queries =
    "\x1B_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1B\\"  // kitty graphics: a 1 x 1 test image
    "\x1B[14t"                                    // the text area in pixels
    "\x1B[?25$p"                                  // is the cursor shown?
    "\x1B[?1049$p"                                // is the alternate screen on?
    "\x1B[c";                                     // Primary Device Attributes

struct TerminalReplies {
    bool answered = false;  // the Device Attributes came
    bool sixel = false;
    bool kitty = false;
    int width_px = 0;
    int height_px = 0;
    std::optional<bool> cursor_shown;
    std::optional<bool> alternate_screen;
    // Whatever else came meanwhile: keys typed before the answers.
    std::string other;
};

TerminalReplies parse_replies(std::string_view bytes);

// Sends the queries to `output_fd` and reads the answers from `input_fd` until
// the Device Attributes come or `timeout` passes. The terminal must already be
// in raw mode, so that the answers are neither echoed nor held back.
TerminalReplies ask_terminal(int output_fd, int input_fd, std::chrono::milliseconds timeout);

}  // namespace platform
