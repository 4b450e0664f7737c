#include "platform/screen/sdl_keys.hpp"

#include <array>

#include "platform/screen/keyboard.hpp"

namespace platform {

namespace {

struct KeyScanCode {
    SDL_Keycode key;
    ScanCode code;
};

// Cursor and editing keys, also on the numeric keypad with Num Lock off.
constexpr std::array<KeyScanCode, 20> cursor_keys{{
    {SDLK_HOME, ScanCode::home},      {SDLK_UP, ScanCode::up},
    {SDLK_PAGEUP, ScanCode::page_up}, {SDLK_LEFT, ScanCode::left},
    {SDLK_RIGHT, ScanCode::right},    {SDLK_END, ScanCode::end},
    {SDLK_DOWN, ScanCode::down},      {SDLK_PAGEDOWN, ScanCode::page_down},
    {SDLK_INSERT, ScanCode::insert},  {SDLK_DELETE, ScanCode::delete_key},
    {SDLK_KP_7, ScanCode::home},      {SDLK_KP_8, ScanCode::up},
    {SDLK_KP_9, ScanCode::page_up},   {SDLK_KP_4, ScanCode::left},
    {SDLK_KP_6, ScanCode::right},     {SDLK_KP_1, ScanCode::end},
    {SDLK_KP_2, ScanCode::down},      {SDLK_KP_3, ScanCode::page_down},
    {SDLK_KP_0, ScanCode::insert},    {SDLK_KP_PERIOD, ScanCode::delete_key},
}};

bool on_keypad(SDL_Keycode key) {
    return key >= SDLK_KP_1 && key <= SDLK_KP_PERIOD;
}

// The function key `steps` after `first` in the same table.
ScanCode after(ScanCode first, int steps) {
    return static_cast<ScanCode>(static_cast<int>(first) + steps);
}

// F1 to F10 and F11 to F12, each plain, with Shift, with Ctrl and with Alt.
std::optional<ScanCode> function_key_code(SDL_Keycode key, std::uint16_t modifiers) {
    std::size_t table = 0;
    if ((modifiers & KMOD_ALT) != 0) {
        table = 3;
    } else if ((modifiers & KMOD_CTRL) != 0) {
        table = 2;
    } else if ((modifiers & KMOD_SHIFT) != 0) {
        table = 1;
    }
    if (key >= SDLK_F1 && key <= SDLK_F10) {
        constexpr std::array<ScanCode, 4> f1{ScanCode::f1, ScanCode::shift_f1, ScanCode::ctrl_f1,
                                             ScanCode::alt_f1};
        return after(f1[table], static_cast<int>(key - SDLK_F1));
    }
    if (key == SDLK_F11 || key == SDLK_F12) {
        constexpr std::array<ScanCode, 4> f11{ScanCode::f11, ScanCode::shift_f11,
                                              ScanCode::ctrl_f11, ScanCode::alt_f11};
        return after(f11[table], static_cast<int>(key - SDLK_F11));
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> key_text_of_press(SDL_Keycode key, std::uint16_t modifiers) {
    const bool ctrl = (modifiers & KMOD_CTRL) != 0;
    const bool alt = (modifiers & KMOD_ALT) != 0;
    if (ctrl && !alt && key >= SDLK_a && key <= SDLK_z) {
        return std::string(1, static_cast<char>(key - SDLK_a + 1));
    }
    switch (key) {
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return std::string(1, '\r');
        case SDLK_BACKSPACE:
            return std::string(1, '\b');
        case SDLK_ESCAPE:
            return std::string(1, '\x1B');
        case SDLK_TAB:
            return (modifiers & KMOD_SHIFT) != 0 ? extended_key(ScanCode::shift_tab)
                                                 : std::string(1, '\t');
        default:
            break;
    }
    if (const auto code = function_key_code(key, modifiers)) {
        return extended_key(*code);
    }
    // With Num Lock on the keypad types digits, which come as text input.
    if (on_keypad(key) && (modifiers & KMOD_NUM) != 0) {
        return std::nullopt;
    }
    for (const KeyScanCode& entry : cursor_keys) {
        if (entry.key == key) {
            return extended_key(entry.code);
        }
    }
    return std::nullopt;
}

std::vector<std::string> key_texts_of_input(std::string_view utf8) {
    std::vector<std::string> keys;
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            keys.emplace_back(1, c);
        }
    }
    return keys;
}

}  // namespace platform
