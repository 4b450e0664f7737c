#include "platform/window/sdl_keys.hpp"

#include <array>
#include <cstdint>

#include "common/pc/pc_keys.hpp"

namespace platform {

namespace {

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

struct NamedKey {
    SDL_Keycode key;
    pc::PcKey pc_key;
    bool keypad;
};

// The keys that the PC's rules tell apart by their names (pc_keys.hpp).
constexpr std::array<NamedKey, 29> named_keys{{
    {SDLK_RETURN, pc::PcKey::enter, false},
    {SDLK_KP_ENTER, pc::PcKey::enter, true},
    {SDLK_BACKSPACE, pc::PcKey::backspace, false},
    {SDLK_ESCAPE, pc::PcKey::escape, false},
    {SDLK_TAB, pc::PcKey::tab, false},
    {SDLK_HOME, pc::PcKey::home, false},
    {SDLK_UP, pc::PcKey::up, false},
    {SDLK_PAGEUP, pc::PcKey::page_up, false},
    {SDLK_LEFT, pc::PcKey::left, false},
    {SDLK_RIGHT, pc::PcKey::right, false},
    {SDLK_END, pc::PcKey::end, false},
    {SDLK_DOWN, pc::PcKey::down, false},
    {SDLK_PAGEDOWN, pc::PcKey::page_down, false},
    {SDLK_INSERT, pc::PcKey::insert, false},
    {SDLK_DELETE, pc::PcKey::delete_key, false},
    {SDLK_KP_7, pc::PcKey::home, true},
    {SDLK_KP_8, pc::PcKey::up, true},
    {SDLK_KP_9, pc::PcKey::page_up, true},
    {SDLK_KP_4, pc::PcKey::left, true},
    {SDLK_KP_6, pc::PcKey::right, true},
    {SDLK_KP_1, pc::PcKey::end, true},
    {SDLK_KP_2, pc::PcKey::down, true},
    {SDLK_KP_3, pc::PcKey::page_down, true},
    {SDLK_KP_0, pc::PcKey::insert, true},
    {SDLK_KP_PERIOD, pc::PcKey::delete_key, true},
    {SDLK_KP_MULTIPLY, pc::PcKey::keypad_multiply, true},
    {SDLK_KP_MINUS, pc::PcKey::keypad_minus, true},
    {SDLK_KP_PLUS, pc::PcKey::keypad_plus, true},
    {SDLK_KP_DIVIDE, pc::PcKey::keypad_divide, true},
}};

// The press as the PC's rules see it.
pc::PcKeyPress pc_press(const SDL_Keysym& key) {
    pc::PcKeyPress press;
    press.key = pc::PcKey::character;
    for (const NamedKey& entry : named_keys) {
        if (entry.key == key.sym) {
            press.key = entry.pc_key;
            press.keypad = entry.keypad;
        }
    }
    if (key.sym >= SDLK_F1 && key.sym <= SDLK_F10) {
        press.key = static_cast<pc::PcKey>(static_cast<int>(pc::PcKey::f1) + (key.sym - SDLK_F1));
    } else if (key.sym == SDLK_F11 || key.sym == SDLK_F12) {
        press.key =
            static_cast<pc::PcKey>(static_cast<int>(pc::PcKey::f1) + 10 + (key.sym - SDLK_F11));
    }
    press.place = main_block_code(key.scancode).value_or(0);
    press.character = key.sym > 0 && key.sym < 0x80 ? static_cast<char>(key.sym) : '\0';
    press.alt = (key.mod & KMOD_ALT) != 0;
    press.ctrl = (key.mod & KMOD_CTRL) != 0;
    press.shift = (key.mod & KMOD_SHIFT) != 0;
    press.num_lock = (key.mod & KMOD_NUM) != 0;
    return press;
}

}  // namespace

std::optional<std::string> key_text_of_press(const SDL_Keysym& key) {
    return pc::pc_key_text(pc_press(key));
}

void KeyTranslation::press(const SDL_Keysym& key, pc::KeyBuffer& keys) {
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

void KeyTranslation::text(std::string_view utf8, pc::KeyBuffer& keys) {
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

void KeyTranslation::end_of_events(pc::KeyBuffer& keys) {
    settle_right_alt(keys);
}

void KeyTranslation::settle_right_alt(pc::KeyBuffer& keys) {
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
