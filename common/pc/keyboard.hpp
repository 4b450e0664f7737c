// The PC keyboard service of the star field: read one key. A display's
// keyboard never waits for one; the keyboard of redirected standard input
// waits for its next byte.
#pragma once

#include <cstdint>
#include <string>

namespace pc {

// The PC scan codes of the keys that have no character code. The function keys
// run on from F1 (to F10) and from F11 (to F12) in each of their four tables.
enum class ScanCode : std::uint8_t {
    shift_tab = 0x0F,
    f1 = 0x3B,
    f10 = 0x44,
    home = 0x47,
    up = 0x48,
    page_up = 0x49,
    left = 0x4B,
    right = 0x4D,
    end = 0x4F,
    down = 0x50,
    page_down = 0x51,
    insert = 0x52,
    delete_key = 0x53,
    shift_f1 = 0x54,
    ctrl_f1 = 0x5E,
    alt_f1 = 0x68,
    f11 = 0x85,
    f12 = 0x86,
    shift_f11 = 0x87,
    ctrl_f11 = 0x89,
    alt_f11 = 0x8B,
};

// The key text of a key without a character code: 0, then its scan code.
inline std::string extended_key(ScanCode code) {
    return std::string{'\0', static_cast<char>(code)};
}

struct KeyPoll {
    // End of redirected input, or the display's output was closed (the
    // window) or hung up (the terminal): the run is over.
    bool input_ended = false;
    // Empty when no key is waiting; one character for a key with a character
    // code; two (extended_key) for cursor and function keys.
    std::string key;
};

class Keyboard {
  public:
    virtual ~Keyboard() = default;

    // The oldest waiting key, taken out of the keyboard buffer (or the next
    // byte of redirected input).
    virtual KeyPoll poll_key() = 0;
};

}  // namespace pc
