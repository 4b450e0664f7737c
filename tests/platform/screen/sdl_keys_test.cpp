// How the window's key presses and text input become PC key texts.
#include "platform/screen/sdl_keys.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/screen/keyboard.hpp"

namespace {

using platform::extended_key;
using platform::key_text_of_press;
using platform::ScanCode;

TEST(WindowKeys, PressesWithoutTextGiveCharactersOrScanCodes) {
    struct Case {
        const char* name;
        SDL_Keycode key;
        std::uint16_t modifiers;
        std::optional<std::string> text;
    };
    const Case cases[] = {
        {"Ctrl-C is the character 3", SDLK_c, KMOD_LCTRL, std::string(1, '\x03')},
        {"Ctrl-Z", SDLK_z, KMOD_RCTRL, std::string(1, '\x1A')},
        {"Enter", SDLK_RETURN, KMOD_NONE, std::string(1, '\r')},
        {"keypad Enter", SDLK_KP_ENTER, KMOD_NUM, std::string(1, '\r')},
        {"Escape", SDLK_ESCAPE, KMOD_NONE, std::string(1, '\x1B')},
        {"Backspace", SDLK_BACKSPACE, KMOD_NONE, std::string(1, '\b')},
        {"Tab", SDLK_TAB, KMOD_NONE, std::string(1, '\t')},
        {"cursor up", SDLK_UP, KMOD_NONE, extended_key(ScanCode::up)},
        {"cursor right", SDLK_RIGHT, KMOD_NONE, extended_key(ScanCode::right)},
        {"Delete", SDLK_DELETE, KMOD_NONE, extended_key(ScanCode::delete_key)},
        {"F1", SDLK_F1, KMOD_NONE, extended_key(ScanCode::f1)},
        {"F10", SDLK_F10, KMOD_NONE, extended_key(ScanCode::f10)},
        {"Shift-F1", SDLK_F1, KMOD_LSHIFT, extended_key(ScanCode::shift_f1)},
        {"Alt-F4, the fourth of the Alt table", SDLK_F4, KMOD_LALT,
         extended_key(static_cast<ScanCode>(0x6B))},
        {"F12", SDLK_F12, KMOD_NONE, extended_key(ScanCode::f12)},
        {"keypad 8 without Num Lock is cursor up", SDLK_KP_8, KMOD_NONE,
         extended_key(ScanCode::up)},
        {"keypad 8 with Num Lock types a digit", SDLK_KP_8, KMOD_NUM, std::nullopt},
        {"q comes as text", SDLK_q, KMOD_NONE, std::nullopt},
        {"keypad plus comes as text", SDLK_KP_PLUS, KMOD_NONE, std::nullopt},
        {"Ctrl-Break is no key", SDLK_PAUSE, KMOD_LCTRL, std::nullopt},
        {"Shift alone", SDLK_LSHIFT, KMOD_LSHIFT, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(key_text_of_press(c.key, c.modifiers), c.text) << c.name;
    }
}

TEST(WindowKeys, TextInputGivesOneKeyPerAsciiCharacter) {
    using Keys = std::vector<std::string>;
    EXPECT_EQ(platform::key_texts_of_input("+"), Keys{"+"});
    EXPECT_EQ(platform::key_texts_of_input("q-"), (Keys{"q", "-"}));
    EXPECT_EQ(platform::key_texts_of_input("\xC3\xA9"), Keys{}) << "no code for e acute";
}

}  // namespace
