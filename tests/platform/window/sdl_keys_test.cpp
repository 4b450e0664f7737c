// How the window's key presses and text input become PC key texts.
#include "platform/window/sdl_keys.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "common/pc/keyboard.hpp"

namespace {

using pc::extended_key;
using pc::ScanCode;

std::string code(int scan_code) {
    return extended_key(static_cast<ScanCode>(scan_code));
}

std::string character(int value) {
    return std::string(1, static_cast<char>(value));
}

SDL_Keysym keysym(SDL_Keycode key, std::uint16_t modifiers,
                  SDL_Scancode place = SDL_SCANCODE_UNKNOWN) {
    return SDL_Keysym{place, key, modifiers, 0};
}

TEST(WindowKeys, PressesGiveCharactersScanCodesOrNothing) {
    struct Case {
        const char* name;
        SDL_Keysym key;
        std::optional<std::string> text;
    };
    const Case cases[] = {
        {"Ctrl-C is the character 3", keysym(SDLK_c, KMOD_LCTRL), character(3)},
        {"Ctrl-Z", keysym(SDLK_z, KMOD_RCTRL | KMOD_SHIFT), character(0x1A)},
        {"Enter", keysym(SDLK_RETURN, KMOD_NONE), character('\r')},
        {"keypad Enter", keysym(SDLK_KP_ENTER, KMOD_NUM), character('\r')},
        {"Escape", keysym(SDLK_ESCAPE, KMOD_NONE), character(0x1B)},
        {"Backspace", keysym(SDLK_BACKSPACE, KMOD_NONE), character('\b')},
        {"Tab", keysym(SDLK_TAB, KMOD_NONE), character('\t')},
        {"Shift-Tab", keysym(SDLK_TAB, KMOD_LSHIFT), extended_key(ScanCode::shift_tab)},
        {"cursor up", keysym(SDLK_UP, KMOD_NONE), extended_key(ScanCode::up)},
        {"Delete", keysym(SDLK_DELETE, KMOD_NONE), extended_key(ScanCode::delete_key)},
        {"F1", keysym(SDLK_F1, KMOD_NONE), extended_key(ScanCode::f1)},
        {"F10", keysym(SDLK_F10, KMOD_NONE), extended_key(ScanCode::f10)},
        {"Shift-F1", keysym(SDLK_F1, KMOD_LSHIFT), extended_key(ScanCode::shift_f1)},
        {"Alt-F4, the fourth of the Alt table", keysym(SDLK_F4, KMOD_LALT), code(0x6B)},
        {"F12", keysym(SDLK_F12, KMOD_NONE), extended_key(ScanCode::f12)},
        {"keypad 8 without Num Lock is cursor up", keysym(SDLK_KP_8, KMOD_NONE),
         extended_key(ScanCode::up)},
        {"keypad 8 with Num Lock types a digit", keysym(SDLK_KP_8, KMOD_NUM), std::nullopt},
        {"Shift and Num Lock: cursor up again", keysym(SDLK_KP_8, KMOD_NUM | KMOD_LSHIFT),
         extended_key(ScanCode::up)},
        {"Shift without Num Lock types a digit", keysym(SDLK_KP_8, KMOD_LSHIFT), std::nullopt},
        {"q comes as text", keysym(SDLK_q, KMOD_NONE, SDL_SCANCODE_Q), std::nullopt},
        {"keypad plus comes as text", keysym(SDLK_KP_PLUS, KMOD_NONE), std::nullopt},
        {"Ctrl-Break is no key", keysym(SDLK_PAUSE, KMOD_LCTRL), std::nullopt},
        {"PrintScreen is the window's", keysym(SDLK_PRINTSCREEN, KMOD_NONE), std::nullopt},
        {"Shift alone", keysym(SDLK_LSHIFT, KMOD_LSHIFT), std::nullopt},

        {"Alt+Q", keysym(SDLK_q, KMOD_LALT, SDL_SCANCODE_Q), code(0x10)},
        {"Alt+M", keysym(SDLK_m, KMOD_LALT, SDL_SCANCODE_M), code(0x32)},
        {"Alt goes by the key's place: A of AZERTY", keysym(SDLK_a, KMOD_LALT, SDL_SCANCODE_Q),
         code(0x10)},
        {"Alt+1", keysym(SDLK_1, KMOD_LALT, SDL_SCANCODE_1), code(0x78)},
        {"Alt+0", keysym(SDLK_0, KMOD_LALT, SDL_SCANCODE_0), code(0x81)},
        {"Alt+-", keysym(SDLK_MINUS, KMOD_LALT, SDL_SCANCODE_MINUS), code(0x82)},
        {"Alt+Shift+=, Alt with +",
         keysym(SDLK_EQUALS, KMOD_LALT | KMOD_LSHIFT, SDL_SCANCODE_EQUALS), code(0x83)},
        {"Alt+[", keysym(SDLK_LEFTBRACKET, KMOD_LALT, SDL_SCANCODE_LEFTBRACKET), code(0x1A)},
        {"Alt+/", keysym(SDLK_SLASH, KMOD_RALT, SDL_SCANCODE_SLASH), code(0x35)},
        {"Alt+Space is a space", keysym(SDLK_SPACE, KMOD_LALT, SDL_SCANCODE_SPACE), character(' ')},
        {"Alt+Backspace", keysym(SDLK_BACKSPACE, KMOD_LALT), code(0x0E)},
        {"Alt+Escape", keysym(SDLK_ESCAPE, KMOD_LALT), code(0x01)},
        {"Alt+Tab", keysym(SDLK_TAB, KMOD_LALT), code(0xA5)},
        {"Alt+Enter is the window's", keysym(SDLK_RETURN, KMOD_LALT), std::nullopt},
        {"Alt+Left", keysym(SDLK_LEFT, KMOD_LALT), code(0x9B)},
        {"Alt+keypad +", keysym(SDLK_KP_PLUS, KMOD_LALT | KMOD_NUM), code(0x4E)},
        {"Alt+keypad -", keysym(SDLK_KP_MINUS, KMOD_LALT), code(0x4A)},
        {"Alt+keypad 8 gives nothing", keysym(SDLK_KP_8, KMOD_LALT), std::nullopt},
        {"Alt before Ctrl", keysym(SDLK_q, KMOD_LALT | KMOD_LCTRL, SDL_SCANCODE_Q), code(0x10)},

        {"Ctrl+- is 31", keysym(SDLK_MINUS, KMOD_LCTRL), character(31)},
        {"Ctrl+[", keysym(SDLK_LEFTBRACKET, KMOD_LCTRL), character(27)},
        {"Ctrl+\\", keysym(SDLK_BACKSLASH, KMOD_LCTRL), character(28)},
        {"Ctrl+]", keysym(SDLK_RIGHTBRACKET, KMOD_LCTRL), character(29)},
        {"Ctrl+6", keysym(SDLK_6, KMOD_LCTRL), character(30)},
        {"Ctrl+2 is 0 and 03h", keysym(SDLK_2, KMOD_LCTRL), code(0x03)},
        {"Ctrl+Enter is a line feed", keysym(SDLK_RETURN, KMOD_RCTRL), character('\n')},
        {"Ctrl+Backspace", keysym(SDLK_BACKSPACE, KMOD_LCTRL), character(127)},
        {"Ctrl+Tab", keysym(SDLK_TAB, KMOD_LCTRL), code(0x94)},
        {"Ctrl+Left", keysym(SDLK_LEFT, KMOD_LCTRL), code(0x73)},
        {"Ctrl+keypad 7 without Num Lock", keysym(SDLK_KP_7, KMOD_LCTRL), code(0x77)},
        {"Ctrl+keypad +", keysym(SDLK_KP_PLUS, KMOD_LCTRL), code(0x90)},
        {"Ctrl+keypad -", keysym(SDLK_KP_MINUS, KMOD_LCTRL), code(0x8E)},
        {"Ctrl+= gives nothing", keysym(SDLK_EQUALS, KMOD_LCTRL | KMOD_LSHIFT), std::nullopt},
        {"Ctrl+1 gives nothing", keysym(SDLK_1, KMOD_LCTRL), std::nullopt},
        {"Ctrl+; gives nothing", keysym(SDLK_SEMICOLON, KMOD_LCTRL), std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::key_text_of_press(c.key), c.text) << c.name;
    }
}

struct Text {
    const char* utf8;
};
using Event = std::variant<SDL_Keysym, Text>;

// The key texts that a batch of events puts into the keyboard buffer.
std::vector<std::string> keys_of(const std::vector<Event>& events) {
    platform::KeyTranslation translation;
    pc::KeyBuffer buffer;
    for (const Event& event : events) {
        if (const auto* press = std::get_if<SDL_Keysym>(&event)) {
            translation.press(*press, buffer);
        } else {
            translation.text(std::get<Text>(event).utf8, buffer);
        }
    }
    translation.end_of_events(buffer);
    std::vector<std::string> keys;
    while (auto key = buffer.take()) {
        keys.push_back(*key);
    }
    return keys;
}

TEST(WindowKeys, TextInputCountsOnlyWithoutAltOrCtrl) {
    using Keys = std::vector<std::string>;
    const SDL_Keysym q = keysym(SDLK_q, KMOD_NONE, SDL_SCANCODE_Q);
    const SDL_Keysym alt_q = keysym(SDLK_q, KMOD_LALT, SDL_SCANCODE_Q);
    const SDL_Keysym right_alt_q = keysym(SDLK_q, KMOD_RALT, SDL_SCANCODE_Q);
    struct Case {
        const char* name;
        std::vector<Event> events;
        Keys keys;
    };
    const Case cases[] = {
        {"q", {q, Text{"q"}}, {"q"}},
        {"Alt+Q: SDL's q dropped", {alt_q, Text{"q"}}, {code(0x10)}},
        {"Ctrl+-: SDL's - dropped", {keysym(SDLK_MINUS, KMOD_LCTRL), Text{"-"}}, {character(31)}},
        {"Alt with +: SDL's + dropped",
         {keysym(SDLK_EQUALS, KMOD_LALT | KMOD_LSHIFT, SDL_SCANCODE_EQUALS), Text{"+"}},
         {code(0x83)}},
        {"Ctrl with keypad -", {keysym(SDLK_KP_MINUS, KMOD_LCTRL), Text{"-"}}, {code(0x8E)}},
        {"Ctrl+= gives nothing at all", {keysym(SDLK_EQUALS, KMOD_LCTRL), Text{"="}}, {}},
        {"AltGr+Q of a German layout types @", {right_alt_q, Text{"@"}}, {"@"}},
        {"right Alt+Q of a US layout is Alt", {right_alt_q, Text{"q"}}, {code(0x10)}},
        {"... also with Shift",
         {keysym(SDLK_q, KMOD_RALT | KMOD_LSHIFT, SDL_SCANCODE_Q), Text{"Q"}},
         {code(0x10)}},
        {"AltGr as SDL's Mode key", {keysym(SDLK_q, KMOD_MODE, SDL_SCANCODE_Q), Text{"@"}}, {"@"}},
        {"AltGr+E's euro sign has no code",
         {keysym(SDLK_e, KMOD_RALT, SDL_SCANCODE_E), Text{"\xE2\x82\xAC"}},
         {}},
        {"right Alt+F1 brings no text: Alt+F1", {keysym(SDLK_F1, KMOD_RALT)}, {code(0x68)}},
        {"a right Alt press is settled before the next press",
         {keysym(SDLK_LEFT, KMOD_RALT), q, Text{"q"}},
         {code(0x9B), "q"}},
        {"the press after Alt types again", {alt_q, Text{"q"}, q, Text{"q"}}, {code(0x10), "q"}},
        {"keypad + types +", {keysym(SDLK_KP_PLUS, KMOD_NUM), Text{"+"}}, {"+"}},
        {"text without a press (an input method)", {Text{"q-"}}, {"q", "-"}},
        {"e acute has no code", {keysym(SDLK_e, KMOD_NONE), Text{"\xC3\xA9"}}, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(keys_of(c.events), c.keys) << c.name;
    }
}

}  // namespace
