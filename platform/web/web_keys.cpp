#include "platform/web/web_keys.hpp"

#include <array>
#include <cstdint>

#include "common/pc/pc_keys.hpp"

namespace platform {

namespace {

struct PlacedKey {
    std::string_view code;  // KeyboardEvent.code: the key's place
    std::uint8_t scan_code;
};

// The PC scan codes of the main block's character keys, by place.
constexpr std::array<PlacedKey, 47> main_block{{
    {"Digit1", 0x02},    {"Digit2", 0x03},    {"Digit3", 0x04},      {"Digit4", 0x05},
    {"Digit5", 0x06},    {"Digit6", 0x07},    {"Digit7", 0x08},      {"Digit8", 0x09},
    {"Digit9", 0x0A},    {"Digit0", 0x0B},    {"Minus", 0x0C},       {"Equal", 0x0D},
    {"KeyQ", 0x10},      {"KeyW", 0x11},      {"KeyE", 0x12},        {"KeyR", 0x13},
    {"KeyT", 0x14},      {"KeyY", 0x15},      {"KeyU", 0x16},        {"KeyI", 0x17},
    {"KeyO", 0x18},      {"KeyP", 0x19},      {"BracketLeft", 0x1A}, {"BracketRight", 0x1B},
    {"KeyA", 0x1E},      {"KeyS", 0x1F},      {"KeyD", 0x20},        {"KeyF", 0x21},
    {"KeyG", 0x22},      {"KeyH", 0x23},      {"KeyJ", 0x24},        {"KeyK", 0x25},
    {"KeyL", 0x26},      {"Semicolon", 0x27}, {"Quote", 0x28},       {"Backquote", 0x29},
    {"Backslash", 0x2B}, {"KeyZ", 0x2C},      {"KeyX", 0x2D},        {"KeyC", 0x2E},
    {"KeyV", 0x2F},      {"KeyB", 0x30},      {"KeyN", 0x31},        {"KeyM", 0x32},
    {"Comma", 0x33},     {"Period", 0x34},    {"Slash", 0x35},
}};

struct NamedKey {
    std::string_view name;  // KeyboardEvent.key, or .code on the keypad
    pc::PcKey key;
    bool keypad;
};

// The keys that the PC's rules tell apart by their names. The keypad's keys
// go by their place, so that Num Lock decides between digit and cursor key as
// on the PC.
constexpr std::array<NamedKey, 30> named_keys{{
    {"Enter", pc::PcKey::enter, false},
    {"NumpadEnter", pc::PcKey::enter, true},
    {"Backspace", pc::PcKey::backspace, false},
    {"Escape", pc::PcKey::escape, false},
    {"Tab", pc::PcKey::tab, false},
    {"Home", pc::PcKey::home, false},
    {"ArrowUp", pc::PcKey::up, false},
    {"PageUp", pc::PcKey::page_up, false},
    {"ArrowLeft", pc::PcKey::left, false},
    {"ArrowRight", pc::PcKey::right, false},
    {"End", pc::PcKey::end, false},
    {"ArrowDown", pc::PcKey::down, false},
    {"PageDown", pc::PcKey::page_down, false},
    {"Insert", pc::PcKey::insert, false},
    {"Delete", pc::PcKey::delete_key, false},
    {"Numpad7", pc::PcKey::home, true},
    {"Numpad8", pc::PcKey::up, true},
    {"Numpad9", pc::PcKey::page_up, true},
    {"Numpad4", pc::PcKey::left, true},
    {"Numpad6", pc::PcKey::right, true},
    {"Numpad1", pc::PcKey::end, true},
    {"Numpad2", pc::PcKey::down, true},
    {"Numpad3", pc::PcKey::page_down, true},
    {"Numpad0", pc::PcKey::insert, true},
    {"NumpadDecimal", pc::PcKey::delete_key, true},
    {"NumpadMultiply", pc::PcKey::keypad_multiply, true},
    {"NumpadSubtract", pc::PcKey::keypad_minus, true},
    {"NumpadAdd", pc::PcKey::keypad_plus, true},
    {"NumpadDivide", pc::PcKey::keypad_divide, true},
    {"Numpad5", pc::PcKey::other, true},
}};

constexpr std::array<std::string_view, 12> function_keys{"F1", "F2", "F3", "F4",  "F5",  "F6",
                                                         "F7", "F8", "F9", "F10", "F11", "F12"};

// A character of the layout: a single ASCII character (the key's name for
// the others is longer).
bool is_character(std::string_view key) {
    return key.size() == 1 && static_cast<unsigned char>(key.front()) < 0x80;
}

pc::PcKeyPress pc_press(std::string_view code, std::string_view key, int modifiers) {
    pc::PcKeyPress press;
    press.key = is_character(key) ? pc::PcKey::character : pc::PcKey::other;
    for (const NamedKey& entry : named_keys) {
        const bool keypad_place = code.starts_with("Numpad") && entry.name == code;
        if (keypad_place || (!code.starts_with("Numpad") && entry.name == key)) {
            press.key = entry.key;
            press.keypad = entry.keypad;
        }
    }
    for (std::size_t number = 0; number < function_keys.size(); ++number) {
        if (key == function_keys[number]) {
            press.key = static_cast<pc::PcKey>(static_cast<std::size_t>(pc::PcKey::f1) + number);
        }
    }
    for (const PlacedKey& entry : main_block) {
        if (entry.code == code) {
            press.place = entry.scan_code;
        }
    }
    if (is_character(key)) {
        const char c = key.front();
        press.character = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    press.shift = (modifiers & web_modifier::shift) != 0;
    press.ctrl = (modifiers & web_modifier::ctrl) != 0;
    press.alt = (modifiers & web_modifier::alt) != 0;
    press.num_lock = (modifiers & web_modifier::num_lock) != 0;
    return press;
}

}  // namespace

std::optional<std::string> web_key_text(std::string_view code, std::string_view key,
                                        int modifiers) {
    const pc::PcKeyPress press = pc_press(code, key, modifiers);
    if (std::optional<std::string> text = pc::pc_key_text(press)) {
        return text;
    }
    // Without Alt and Ctrl a character key types its character, as the
    // window's text input does; outside ASCII it has no code on this keyboard.
    if (!press.alt && !press.ctrl && is_character(key)) {
        return std::string(key);
    }
    return std::nullopt;
}

}  // namespace platform
