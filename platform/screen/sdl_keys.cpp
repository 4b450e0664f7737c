#include "platform/screen/sdl_keys.hpp"

#include <array>

namespace platform {

namespace {

std::string extended(int scan_code) {
    return std::string{'\0', static_cast<char>(scan_code)};
}

struct ScanCode {
    SDL_Keycode key;
    int code;
};

// Cursor and editing keys, also on the numeric keypad with Num Lock off.
constexpr std::array<ScanCode, 20> cursor_keys{{
    {SDLK_HOME, 0x47},   {SDLK_UP, 0x48},     {SDLK_PAGEUP, 0x49}, {SDLK_LEFT, 0x4B},
    {SDLK_RIGHT, 0x4D},  {SDLK_END, 0x4F},    {SDLK_DOWN, 0x50},   {SDLK_PAGEDOWN, 0x51},
    {SDLK_INSERT, 0x52}, {SDLK_DELETE, 0x53}, {SDLK_KP_7, 0x47},   {SDLK_KP_8, 0x48},
    {SDLK_KP_9, 0x49},   {SDLK_KP_4, 0x4B},   {SDLK_KP_6, 0x4D},   {SDLK_KP_1, 0x4F},
    {SDLK_KP_2, 0x50},   {SDLK_KP_3, 0x51},   {SDLK_KP_0, 0x52},   {SDLK_KP_PERIOD, 0x53},
}};

bool on_keypad(SDL_Keycode key) {
    return key >= SDLK_KP_1 && key <= SDLK_KP_PERIOD;
}

// F1 to F10 are 3Bh to 44h, with Shift 54h.., Ctrl 5Eh.., Alt 68h..;
// F11 and F12 are 85h and 86h, with Shift 87h, Ctrl 89h, Alt 8Bh.
std::optional<int> function_key_code(SDL_Keycode key, std::uint16_t modifiers) {
    int shift = 0;
    if ((modifiers & KMOD_ALT) != 0) {
        shift = 3;
    } else if ((modifiers & KMOD_CTRL) != 0) {
        shift = 2;
    } else if ((modifiers & KMOD_SHIFT) != 0) {
        shift = 1;
    }
    if (key >= SDLK_F1 && key <= SDLK_F10) {
        constexpr std::array<int, 4> first{0x3B, 0x54, 0x5E, 0x68};
        return first[static_cast<std::size_t>(shift)] + static_cast<int>(key - SDLK_F1);
    }
    if (key == SDLK_F11 || key == SDLK_F12) {
        return 0x85 + 2 * shift + static_cast<int>(key - SDLK_F11);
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
            return (modifiers & KMOD_SHIFT) != 0 ? extended(0x0F) : std::string(1, '\t');
        default:
            break;
    }
    if (const auto code = function_key_code(key, modifiers)) {
        return extended(*code);
    }
    // With Num Lock on the keypad types digits, which come as text input.
    if (on_keypad(key) && (modifiers & KMOD_NUM) != 0) {
        return std::nullopt;
    }
    for (const ScanCode& entry : cursor_keys) {
        if (entry.key == key) {
            return extended(entry.code);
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
