#include "platform/web/web_keys.hpp"

#include <array>
#include <cstdint>

#include "platform/screen/pc_keys.hpp"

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
    PcKey key;
    bool keypad;
};

// The keys that the PC's rules tell apart by their names. The keypad's keys
// go by their place, so that Num Lock decides between digit and cursor key as
// on the PC.
constexpr std::array<NamedKey, 30> named_keys{{
    {"Enter", PcKey::enter, false},
    {"NumpadEnter", PcKey::enter, true},
    {"Backspace", PcKey::backspace, false},
    {"Escape", PcKey::escape, false},
    {"Tab", PcKey::tab, false},
    {"Home", PcKey::home, false},
    {"ArrowUp", PcKey::up, false},
    {"PageUp", PcKey::page_up, false},
    {"ArrowLeft", PcKey::left, false},
    {"ArrowRight", PcKey::right, false},
    {"End", PcKey::end, false},
    {"ArrowDown", PcKey::down, false},
    {"PageDown", PcKey::page_down, false},
    {"Insert", PcKey::insert, false},
    {"Delete", PcKey::delete_key, false},
    {"Numpad7", PcKey::home, true},
    {"Numpad8", PcKey::up, true},
    {"Numpad9", PcKey::page_up, true},
    {"Numpad4", PcKey::left, true},
    {"Numpad6", PcKey::right, true},
    {"Numpad1", PcKey::end, true},
    {"Numpad2", PcKey::down, true},
    {"Numpad3", PcKey::page_down, true},
    {"Numpad0", PcKey::insert, true},
    {"NumpadDecimal", PcKey::delete_key, true},
    {"NumpadMultiply", PcKey::keypad_multiply, true},
    {"NumpadSubtract", PcKey::keypad_minus, true},
    {"NumpadAdd", PcKey::keypad_plus, true},
    {"NumpadDivide", PcKey::keypad_divide, true},
    {"Numpad5", PcKey::other, true},
}};

constexpr std::array<std::string_view, 12> function_keys{"F1", "F2", "F3", "F4",  "F5",  "F6",
                                                         "F7", "F8", "F9", "F10", "F11", "F12"};

// A character of the layout: a single ASCII character (the key's name for
// the others is longer).
bool is_character(std::string_view key) {
    return key.size() == 1 && static_cast<unsigned char>(key.front()) < 0x80;
}

PcKeyPress pc_press(std::string_view code, std::string_view key, int modifiers) {
    PcKeyPress press;
    press.key = is_character(key) ? PcKey::character : PcKey::other;
    for (const NamedKey& entry : named_keys) {
        const bool keypad_place = code.starts_with("Numpad") && entry.name == code;
        if (keypad_place || (!code.starts_with("Numpad") && entry.name == key)) {
            press.key = entry.key;
            press.keypad = entry.keypad;
        }
    }
    for (std::size_t number = 0; number < function_keys.size(); ++number) {
        if (key == function_keys[number]) {
            press.key = static_cast<PcKey>(static_cast<std::size_t>(PcKey::f1) + number);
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
    const PcKeyPress press = pc_press(code, key, modifiers);
    if (std::optional<std::string> text = pc_key_text(press)) {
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
