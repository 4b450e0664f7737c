// What a key press gives on the PC keyboard, whatever display it came from:
// the window's, the web page's and the terminal's presses are described here
// by the key's place and name, and the PC's rules make the key text.
//
// With Alt or Ctrl held a PC gives no character but what its BIOS makes of
// the key: Alt with a letter, digit or punctuation key 0 and a scan code
// (Alt+Q = 0, 10h; Alt+1 = 0, 78h), Ctrl with a letter 1 to 26, Ctrl with a
// few punctuation keys a control code (Ctrl+- = 31), and nothing for the rest.
// Plain character keys give their characters through the display's text, not
// here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace pc {

// The keys that the rules tell apart. A character key of the main block (and
// the space bar) is `character`; F1 to F12 follow each other.
enum class PcKey : std::uint8_t {
    other,  // a key the PC keyboard does not have
    character,
    enter,
    backspace,
    escape,
    tab,
    f1,
    f12 = f1 + 11,
    home,
    up,
    page_up,
    left,
    right,
    end,
    down,
    page_down,
    insert,
    delete_key,
    keypad_multiply,
    keypad_minus,
    keypad_plus,
    keypad_divide,
};

struct PcKeyPress {
    PcKey key = PcKey::other;
    // The cursor keys and Enter on the numeric keypad (keypad 7 is home).
    bool keypad = false;
    // A character key's PC scan code by its place on the keyboard (Alt goes by
    // the place, as the PC's scan codes do, whatever the layout prints on it);
    // 0 for the space bar and keys off the main block.
    std::uint8_t place = 0;
    // The layout's character on the key, unshifted (Ctrl goes by it); 0 for none.
    char character = 0;
    bool alt = false;
    bool ctrl = false;
    bool shift = false;
    bool num_lock = false;
};

// A key of the US layout's main block (or the space bar) as the characters it
// types. A terminal sends characters, not keys: this is where their keys are,
// for Alt, which goes by the place.
struct UsLayoutKey {
    std::uint8_t place = 0;  // as PcKeyPress's: 0 for the space bar
    char unshifted = 0;
    char shifted = 0;
};

// The key that types `c`, with Shift or without; nothing for a character the
// US layout has no key for (control codes, bytes from 128 on).
std::optional<UsLayoutKey> us_layout_key(char c);

// The key text that a press gives by itself. Nothing for a key whose
// character arrives as text, and for keys the PC keyboard does not have or
// gives nothing for. Alt+Enter gives nothing: it is the display's full-screen
// key.
std::optional<std::string> pc_key_text(const PcKeyPress& press);

}  // namespace pc
