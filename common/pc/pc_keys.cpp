#include "common/pc/pc_keys.hpp"

#include <array>
#include <string_view>

#include "common/pc/keyboard.hpp"

namespace pc {

namespace {

std::string extended(std::uint8_t code) {
    return extended_key(static_cast<ScanCode>(code));
}

std::string character(char code) {
    return std::string(1, code);
}

// Alt with a main-block key gives 0 and its scan code, except the digit row
// (1 to =, 02h to 0Dh), which the BIOS moves up to 78h to 83h.
std::optional<std::string> alt_key(const PcKeyPress& press) {
    if (press.character == ' ') {
        return character(' ');
    }
    if (press.place == 0) {
        return std::nullopt;
    }
    const bool digit_row = press.place >= 0x02 && press.place <= 0x0D;
    return extended(digit_row ? static_cast<std::uint8_t>(press.place + 0x76) : press.place);
}

// Ctrl with a character of the layout: the letters and the five punctuation
// keys of the control codes 27 to 31, and Ctrl+2 as 0, 03h. The PC gives
// nothing for the others.
std::optional<std::string> ctrl_key(char key) {
    if (key >= 'a' && key <= 'z') {
        return character(static_cast<char>(key - 'a' + 1));
    }
    switch (key) {
        case '[':
            return character('\x1B');
        case '\\':
            return character('\x1C');
        case ']':
            return character('\x1D');
        case '6':
            return character('\x1E');
        case '-':
            return character('\x1F');
        case '2':
            return extended(0x03);
        case ' ':
            return character(' ');
        default:
            return std::nullopt;
    }
}

struct CursorKey {
    PcKey key;
    std::uint8_t plain, ctrl, alt;
};

// Cursor and editing keys. Alt with the keypad's keys gives nothing: on a PC
// it typed a character by its number, which this keyboard does not do.
constexpr std::array<CursorKey, 10> cursor_keys{{
    {PcKey::home, 0x47, 0x77, 0x97},
    {PcKey::up, 0x48, 0x8D, 0x98},
    {PcKey::page_up, 0x49, 0x84, 0x99},
    {PcKey::left, 0x4B, 0x73, 0x9B},
    {PcKey::right, 0x4D, 0x74, 0x9D},
    {PcKey::end, 0x4F, 0x75, 0x9F},
    {PcKey::down, 0x50, 0x91, 0xA0},
    {PcKey::page_down, 0x51, 0x76, 0xA1},
    {PcKey::insert, 0x52, 0x92, 0xA2},
    {PcKey::delete_key, 0x53, 0x93, 0xA3},
}};

struct KeypadOperator {
    PcKey key;
    std::uint8_t ctrl, alt;
};

// Plain, the keypad's operators type their characters (as text).
constexpr std::array<KeypadOperator, 4> keypad_operators{{
    {PcKey::keypad_multiply, 0x96, 0x37},
    {PcKey::keypad_minus, 0x8E, 0x4A},
    {PcKey::keypad_plus, 0x90, 0x4E},
    {PcKey::keypad_divide, 0x95, 0xA4},
}};

// Shift turns the keypad's digits into cursor keys and back, as Num Lock does.
bool keypad_types_digits(const PcKeyPress& press) {
    return press.num_lock != press.shift;
}

// The function key `steps` after `first` in the same table.
std::string function_key(ScanCode first, int steps) {
    return extended(static_cast<std::uint8_t>(static_cast<int>(first) + steps));
}

// F1 to F10 and F11 to F12, each plain, with Shift, with Ctrl and with Alt.
std::optional<std::string> function_key_text(PcKey key, std::size_t table) {
    const int number = static_cast<int>(key) - static_cast<int>(PcKey::f1);
    if (number < 0 || number > 11) {
        return std::nullopt;
    }
    if (number < 10) {
        constexpr std::array<ScanCode, 4> f1{ScanCode::f1, ScanCode::shift_f1, ScanCode::ctrl_f1,
                                             ScanCode::alt_f1};
        return function_key(f1[table], number);
    }
    constexpr std::array<ScanCode, 4> f11{ScanCode::f11, ScanCode::shift_f11, ScanCode::ctrl_f11,
                                          ScanCode::alt_f11};
    return function_key(f11[table], number - 10);
}

struct UsLayoutRow {
    std::uint8_t first_place;
    std::string_view unshifted, shifted;
};

// The main block's rows, their keys' scan codes following each other.
constexpr std::array<UsLayoutRow, 4> us_layout_rows{{
    {0x02, "1234567890-=", "!@#$%^&*()_+"},
    {0x10, "qwertyuiop[]", "QWERTYUIOP{}"},
    {0x1E, "asdfghjkl;'`", "ASDFGHJKL:\"~"},
    {0x2B, "\\zxcvbnm,./", "|ZXCVBNM<>?"},
}};

}  // namespace

std::optional<UsLayoutKey> us_layout_key(char c) {
    if (c == ' ') {
        return UsLayoutKey{0, ' ', ' '};
    }
    for (const UsLayoutRow& row : us_layout_rows) {
        std::size_t at = row.unshifted.find(c);
        if (at == std::string_view::npos) {
            at = row.shifted.find(c);
        }
        if (at != std::string_view::npos) {
            return UsLayoutKey{static_cast<std::uint8_t>(row.first_place + at), row.unshifted[at],
                               row.shifted[at]};
        }
    }
    return std::nullopt;
}

std::optional<std::string> pc_key_text(const PcKeyPress& press) {
    // As in the PC's BIOS, Alt comes before Ctrl, and Ctrl before Shift.
    const bool alt = press.alt;
    const bool ctrl = !alt && press.ctrl;
    const bool shift = press.shift;
    switch (press.key) {
        case PcKey::other:
            return std::nullopt;
        case PcKey::enter:
            // Alt+Enter is the display's full-screen key.
            return alt ? std::nullopt : std::optional(character(ctrl ? '\n' : '\r'));
        case PcKey::backspace:
            return alt ? extended(0x0E) : character(ctrl ? '\x7F' : '\b');
        case PcKey::escape:
            return alt ? extended(0x01) : character('\x1B');
        case PcKey::tab:
            if (alt || ctrl) {
                return extended(alt ? 0xA5 : 0x94);
            }
            return shift ? extended_key(ScanCode::shift_tab) : character('\t');
        default:
            break;
    }
    const std::size_t table = alt ? 3 : ctrl ? 2 : shift ? 1 : 0;
    if (auto text = function_key_text(press.key, table)) {
        return text;
    }
    for (const CursorKey& entry : cursor_keys) {
        if (press.key != entry.key) {
            continue;
        }
        if (press.keypad && (alt || keypad_types_digits(press))) {
            return std::nullopt;
        }
        return extended(alt ? entry.alt : ctrl ? entry.ctrl : entry.plain);
    }
    for (const KeypadOperator& entry : keypad_operators) {
        if (press.key == entry.key) {
            return alt || ctrl ? std::optional(extended(alt ? entry.alt : entry.ctrl))
                               : std::nullopt;
        }
    }
    if (alt) {
        return alt_key(press);
    }
    if (ctrl) {
        return ctrl_key(press.character);
    }
    return std::nullopt;
}

}  // namespace pc
