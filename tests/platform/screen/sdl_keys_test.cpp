// How the window's key presses and text input become PC key texts.
#include "platform/screen/sdl_keys.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using platform::key_text_of_press;

std::string extended(int scan_code) {
    return std::string{'\0', static_cast<char>(scan_code)};
}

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
        {"cursor up", SDLK_UP, KMOD_NONE, extended(0x48)},
        {"cursor right", SDLK_RIGHT, KMOD_NONE, extended(0x4D)},
        {"Delete", SDLK_DELETE, KMOD_NONE, extended(0x53)},
        {"F1", SDLK_F1, KMOD_NONE, extended(0x3B)},
        {"F10", SDLK_F10, KMOD_NONE, extended(0x44)},
        {"Shift-F1", SDLK_F1, KMOD_LSHIFT, extended(0x54)},
        {"Alt-F4", SDLK_F4, KMOD_LALT, extended(0x6B)},
        {"F12", SDLK_F12, KMOD_NONE, extended(0x86)},
        {"keypad 8 without Num Lock is cursor up", SDLK_KP_8, KMOD_NONE, extended(0x48)},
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
