#include "platform/window/sdl_keys.hpp"

#include <array>
#include <cstdint>

#include "platform/screen/keyboard.hpp"

namespace platform {

namespace {

std::string extended(std::uint8_t code) {
    return extended_key(static_cast<ScanCode>(code));
}

std::string character(char code) {
    return std::string(1, code);
}

struct PlacedKey {
    SDL_Scancode key;
    std::uint8_t code;
};

// The PC scan codes of the main block's character keys. Alt goes by the key's
// place, as the PC's scan codes do, whatever the layout prints on it.
constexpr std::array<PlacedKey, 48> main_block{{
    {SDL_SCANCODE_1, 0x02},           {SDL_SCANCODE_2, 0x03},
    {SDL_SCANCODE_3, 0x04},           {SDL_SCANCODE_4, 0x05},
    {SDL_SCANCODE_5, 0x06},           {SDL_SCANCODE_6, 0x07},
    {SDL_SCANCODE_7, 0x08},           {SDL_SCANCODE_8, 0x09},
    {SDL_SCANCODE_9, 0x0A},           {SDL_SCANCODE_0, 0x0B},
    {SDL_SCANCODE_MINUS, 0x0C},       {SDL_SCANCODE_EQUALS, 0x0D},
    {SDL_SCANCODE_Q, 0x10},           {SDL_SCANCODE_W, 0x11},
    {SDL_SCANCODE_E, 0x12},           {SDL_SCANCODE_R, 0x13},
    {SDL_SCANCODE_T, 0x14},           {SDL_SCANCODE_Y, 0x15},
    {SDL_SCANCODE_U, 0x16},           {SDL_SCANCODE_I, 0x17},
    {SDL_SCANCODE_O, 0x18},           {SDL_SCANCODE_P, 0x19},
    {SDL_SCANCODE_LEFTBRACKET, 0x1A}, {SDL_SCANCODE_RIGHTBRACKET, 0x1B},
    {SDL_SCANCODE_A, 0x1E},           {SDL_SCANCODE_S, 0x1F},
    {SDL_SCANCODE_D, 0x20},           {SDL_SCANCODE_F, 0x21},
    {SDL_SCANCODE_G, 0x22},           {SDL_SCANCODE_H, 0x23},
    {SDL_SCANCODE_J, 0x24},           {SDL_SCANCODE_K, 0x25},
    {SDL_SCANCODE_L, 0x26},           {SDL_SCANCODE_SEMICOLON, 0x27},
    {SDL_SCANCODE_APOSTROPHE, 0x28},  {SDL_SCANCODE_GRAVE, 0x29},
    {SDL_SCANCODE_BACKSLASH, 0x2B},   {SDL_SCANCODE_NONUSHASH, 0x2B},
    {SDL_SCANCODE_Z, 0x2C},           {SDL_SCANCODE_X, 0x2D},
    {SDL_SCANCODE_C, 0x2E},           {SDL_SCANCODE_V, 0x2F},
    {SDL_SCANCODE_B, 0x30},           {SDL_SCANCODE_N, 0x31},
    {SDL_SCANCODE_M, 0x32},           {SDL_SCANCODE_COMMA, 0x33},
    {SDL_SCANCODE_PERIOD, 0x34},      {SDL_SCANCODE_SLASH, 0x35},
}};

std::optional<std::uint8_t> main_block_code(SDL_Scancode key) {
    for (const PlacedKey& entry : main_block) {
        if (entry.key == key) {
            return entry.code;
        }
    }
    return std::nullopt;
}

// Alt with a main-block key gives 0 and its scan code, except the digit row
// (1 to =, 02h to 0Dh), which the BIOS moves up to 78h to 83h.
std::optional<std::string> alt_key(SDL_Scancode key) {
    if (key == SDL_SCANCODE_SPACE) {
        return character(' ');
    }
    const std::optional<std::uint8_t> code = main_block_code(key);
    if (!code) {
        return std::nullopt;
    }
    const bool digit_row = *code >= 0x02 && *code <= 0x0D;
    return extended(digit_row ? static_cast<std::uint8_t>(*code + 0x76) : *code);
}

// Ctrl with a character of the layout: the letters and the five punctuation
// keys of the control codes 27 to 31, and Ctrl+2 as 0, 03h. The PC gives
// nothing for the others.
std::optional<std::string> ctrl_key(SDL_Keycode key) {
    if (key >= SDLK_a && key <= SDLK_z) {
        return character(static_cast<char>(key - SDLK_a + 1));
    }
    switch (key) {
        case SDLK_LEFTBRACKET:
            return character('\x1B');
        case SDLK_BACKSLASH:
            return character('\x1C');
        case SDLK_RIGHTBRACKET:
            return character('\x1D');
        case SDLK_6:
            return character('\x1E');
        case SDLK_MINUS:
            return character('\x1F');
        case SDLK_2:
            return extended(0x03);
        case SDLK_SPACE:
            return character(' ');
        default:
            return std::nullopt;
    }
}

struct CursorKey {
    SDL_Keycode key;
    SDL_Keycode keypad;  // the same key on the numeric keypad with Num Lock off
    std::uint8_t plain, ctrl, alt;
};

// Cursor and editing keys. Alt with the keypad's keys gives nothing: on a PC
// it typed a character by its number, which this keyboard does not do.
constexpr std::array<CursorKey, 10> cursor_keys{{
    {SDLK_HOME, SDLK_KP_7, 0x47, 0x77, 0x97},
    {SDLK_UP, SDLK_KP_8, 0x48, 0x8D, 0x98},
    {SDLK_PAGEUP, SDLK_KP_9, 0x49, 0x84, 0x99},
    {SDLK_LEFT, SDLK_KP_4, 0x4B, 0x73, 0x9B},
    {SDLK_RIGHT, SDLK_KP_6, 0x4D, 0x74, 0x9D},
    {SDLK_END, SDLK_KP_1, 0x4F, 0x75, 0x9F},
    {SDLK_DOWN, SDLK_KP_2, 0x50, 0x91, 0xA0},
    {SDLK_PAGEDOWN, SDLK_KP_3, 0x51, 0x76, 0xA1},
    {SDLK_INSERT, SDLK_KP_0, 0x52, 0x92, 0xA2},
    {SDLK_DELETE, SDLK_KP_PERIOD, 0x53, 0x93, 0xA3},
}};

struct KeypadOperator {
    SDL_Keycode key;
    std::uint8_t ctrl, alt;
};

// Plain, the keypad's operators type their characters (as text input).
constexpr std::array<KeypadOperator, 4> keypad_operators{{
    {SDLK_KP_MULTIPLY, 0x96, 0x37},
    {SDLK_KP_MINUS, 0x8E, 0x4A},
    {SDLK_KP_PLUS, 0x90, 0x4E},
    {SDLK_KP_DIVIDE, 0x95, 0xA4},
}};

// Shift turns the keypad's digits into cursor keys and back, as Num Lock does.
bool keypad_types_digits(std::uint16_t modifiers) {
    return ((modifiers & KMOD_NUM) != 0) != ((modifiers & KMOD_SHIFT) != 0);
}

// The function key `steps` after `first` in the same table.
std::string function_key(ScanCode first, int steps) {
    return extended(static_cast<std::uint8_t>(static_cast<int>(first) + steps));
}

// F1 to F10 and F11 to F12, each plain, with Shift, with Ctrl and with Alt.
std::optional<std::string> function_key_text(SDL_Keycode key, std::size_t table) {
    if (key >= SDLK_F1 && key <= SDLK_F10) {
        constexpr std::array<ScanCode, 4> f1{ScanCode::f1, ScanCode::shift_f1, ScanCode::ctrl_f1,
                                             ScanCode::alt_f1};
        return function_key(f1[table], static_cast<int>(key - SDLK_F1));
    }
    if (key == SDLK_F11 || key == SDLK_F12) {
        constexpr std::array<ScanCode, 4> f11{ScanCode::f11, ScanCode::shift_f11,
                                              ScanCode::ctrl_f11, ScanCode::alt_f11};
        return function_key(f11[table], static_cast<int>(key - SDLK_F11));
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> key_text_of_press(const SDL_Keysym& key) {
    // As in the PC's BIOS, Alt comes before Ctrl, and Ctrl before Shift.
    const bool alt = (key.mod & KMOD_ALT) != 0;
    const bool ctrl = !alt && (key.mod & KMOD_CTRL) != 0;
    const bool shift = (key.mod & KMOD_SHIFT) != 0;
    switch (key.sym) {
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            // Alt+Enter is the window's full-screen key.
            return alt ? std::nullopt : std::optional(character(ctrl ? '\n' : '\r'));
        case SDLK_BACKSPACE:
            return alt ? extended(0x0E) : character(ctrl ? '\x7F' : '\b');
        case SDLK_ESCAPE:
            return alt ? extended(0x01) : character('\x1B');
        case SDLK_TAB:
            if (alt || ctrl) {
                return extended(alt ? 0xA5 : 0x94);
            }
            return shift ? extended_key(ScanCode::shift_tab) : character('\t');
        default:
            break;
    }
    const std::size_t table = alt ? 3 : ctrl ? 2 : shift ? 1 : 0;
    if (auto text = function_key_text(key.sym, table)) {
        return text;
    }
    for (const CursorKey& entry : cursor_keys) {
        const bool keypad = key.sym == entry.keypad;
        if (keypad && (alt || keypad_types_digits(key.mod))) {
            return std::nullopt;
        }
        if (keypad || key.sym == entry.key) {
            return extended(alt ? entry.alt : ctrl ? entry.ctrl : entry.plain);
        }
    }
    for (const KeypadOperator& entry : keypad_operators) {
        if (key.sym == entry.key) {
            return alt || ctrl ? std::optional(extended(alt ? entry.alt : entry.ctrl))
                               : std::nullopt;
        }
    }
    if (alt) {
        return alt_key(key.scancode);
    }
    if (ctrl) {
        return ctrl_key(key.sym);
    }
    return std::nullopt;
}

void KeyTranslation::press(const SDL_Keysym& key, KeyBuffer& keys) {
    settle_right_alt(keys);
    pressed_ = key.sym;
    std::optional<std::string> given = key_text_of_press(key);
    if ((key.mod & (KMOD_LALT | KMOD_CTRL)) != 0) {
        press_text_ = PressText::dropped;
    } else if ((key.mod & KMOD_RALT) != 0) {
        press_text_ = PressText::alt_or_alt_gr;
        alt_key_ = std::move(given);
        return;
    } else {
        press_text_ = PressText::typed;
    }
    if (given) {
        keys.push(std::move(*given));
    }
}

void KeyTranslation::text(std::string_view utf8, KeyBuffer& keys) {
    if (press_text_ == PressText::dropped) {
        return;
    }
    if (press_text_ == PressText::alt_or_alt_gr) {
        const auto lower = [](char c) {
            return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        };
        const bool own_character = utf8.size() == 1 && pressed_ < 0x80 &&
                                   lower(utf8.front()) == static_cast<char>(pressed_);
        if (own_character) {
            settle_right_alt(keys);
            return;
        }
        alt_key_.reset();
        press_text_ = PressText::typed;
    }
    for (const char c : utf8) {
        if (static_cast<unsigned char>(c) < 0x80) {
            keys.push(character(c));
        }
    }
}

void KeyTranslation::end_of_events(KeyBuffer& keys) {
    settle_right_alt(keys);
}

void KeyTranslation::settle_right_alt(KeyBuffer& keys) {
    if (press_text_ != PressText::alt_or_alt_gr) {
        return;
    }
    press_text_ = PressText::dropped;
    if (alt_key_) {
        keys.push(std::move(*alt_key_));
        alt_key_.reset();
    }
}

}  // namespace platform
