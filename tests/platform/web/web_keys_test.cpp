// How the page's key presses become PC key texts: by the window's rules, from
// the browser's place (code) and name (key) of the key.
#include "platform/web/web_keys.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "common/pc/keyboard.hpp"

namespace {

using pc::extended_key;
using pc::ScanCode;
namespace modifier = platform::web_modifier;

std::string code(int scan_code) {
    return extended_key(static_cast<ScanCode>(scan_code));
}

std::string character(int value) {
    return std::string(1, static_cast<char>(value));
}

TEST(WebKeys, PressesGiveCharactersScanCodesOrNothing) {
    struct Case {
        const char* name;
        const char* code;
        const char* key;
        int modifiers;
        std::optional<std::string> text;
    };
    const Case cases[] = {
        {"q types its character", "KeyQ", "q", 0, "q"},
        {"+ of the main block", "Equal", "+", modifier::shift, "+"},
        {"- of the main block", "Minus", "-", 0, "-"},
        {"keypad + types its character", "NumpadAdd", "+", modifier::num_lock, "+"},
        {"keypad - types its character", "NumpadSubtract", "-", 0, "-"},
        {"Alt with the keypad's + is its scan code", "NumpadAdd", "+", modifier::alt, code(0x4E)},
        {"Alt-Q goes by the place", "KeyQ", "a", modifier::alt, code(0x10)},
        {"Alt-1 is moved up to 78h", "Digit1", "1", modifier::alt, code(0x78)},
        {"Ctrl-C goes by the layout's character", "KeyI", "c", modifier::ctrl, character(3)},
        {"Ctrl with Shift is still the letter", "KeyZ", "Z", modifier::ctrl | modifier::shift,
         character(0x1A)},
        {"Ctrl-- is 31", "Minus", "-", modifier::ctrl, character(0x1F)},
        {"Ctrl with other punctuation is nothing", "Comma", ",", modifier::ctrl, std::nullopt},
        {"Enter", "Enter", "Enter", 0, character('\r')},
        {"keypad Enter", "NumpadEnter", "Enter", modifier::num_lock, character('\r')},
        {"Alt+Enter is the page's full screen key", "Enter", "Enter", modifier::alt, std::nullopt},
        {"Escape", "Escape", "Escape", 0, character(0x1B)},
        {"Shift-Tab", "Tab", "Tab", modifier::shift, extended_key(ScanCode::shift_tab)},
        {"cursor up", "ArrowUp", "ArrowUp", 0, extended_key(ScanCode::up)},
        {"F1", "F1", "F1", 0, extended_key(ScanCode::f1)},
        {"Alt-F4, the fourth of the Alt table", "F4", "F4", modifier::alt, code(0x6B)},
        {"F12", "F12", "F12", 0, extended_key(ScanCode::f12)},
        {"keypad 8 without Num Lock is cursor up", "Numpad8", "ArrowUp", 0,
         extended_key(ScanCode::up)},
        {"keypad 8 with Num Lock types its digit", "Numpad8", "8", modifier::num_lock, "8"},
        {"an AltGr character is typed", "KeyQ", "@", 0, "@"},
        {"a character outside ASCII has no code", "Semicolon", "\xC3\xB6", 0, std::nullopt},
        {"a key the PC does not have", "MetaLeft", "Meta", 0, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::web_key_text(c.code, c.key, c.modifiers), c.text) << c.name;
    }
}

}  // namespace
