// How the bytes that a terminal sends become the PC keyboard's key texts. Each
// key is described as a PC key press (common/pc/pc_keys.hpp), and the PC's
// rules make its text, as for the window's and the web page's keys.
//
// A byte is a key of its own: a character types itself ("+" is "+", bytes
// from 128 on pass as they are), a control code is Ctrl with its key (Ctrl-C
// is 3), DEL is the Backspace key (8). The sequences of the cursor, editing and
// function keys, with xterm's modifiers, and kitty's "CSI code;modifiers u" give
// what the PC gives for that key with those modifiers (Ctrl+Left 0, 73h). An
// Escape before a key's bytes is Alt with that key, as terminals send Meta:
// "ESC q" is Alt+Q (0, 10h), "ESC ESC" Alt+Escape (0, 01h). Any other sequence
// (a late reply to a query, a focus or mouse report) gives no key at all. An
// Escape that nothing follows within `escape_timeout` is the Escape key, 27.
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class KeyDecoder {
  public:
    using Clock = std::chrono::steady_clock;

    // A sequence arrives in one piece even over a slow link; a person cannot
    // type Escape and the next key this close together.
    static constexpr std::chrono::milliseconds escape_timeout{50};

    // Takes `bytes` received at `now` (none when only the time has moved on)
    // and appends the keys that are complete to `keys`.
    void decode(std::string_view bytes, Clock::time_point now, std::vector<std::string>& keys);

    // Whether a started sequence waits for more bytes.
    [[nodiscard]] bool waiting() const { return !pending_.empty(); }

  private:
    std::string pending_;  // the sequence begun, from its Escape on
    Clock::time_point pending_since_{};
};

}  // namespace platform
