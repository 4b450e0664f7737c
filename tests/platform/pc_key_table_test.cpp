// The same key on every display gives the same PC key text: the window's SDL
// press and text, the web page's KeyboardEvent and the terminal's bytes, one
// row for each key, so that the three cannot go their own ways.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "common/pc/key_buffer.hpp"
#include "common/pc/keyboard.hpp"
#include "platform/terminal/key_decoder.hpp"
#include "platform/web/web_keys.hpp"
#include "platform/window/sdl_keys.hpp"

namespace {

using Keys = std::vector<std::string>;
namespace web = platform::web_modifier;

std::string code(int scan_code) {
    return pc::extended_key(static_cast<pc::ScanCode>(scan_code));
}

// The window: the press, then the text input that SDL sends with it.
Keys window_keys(const SDL_Keysym& press, const char* text) {
    platform::KeyTranslation translation;
    pc::KeyBuffer buffer;
    translation.press(press, buffer);
    if (text != nullptr) {
        translation.text(text, buffer);
    }
    translation.end_of_events(buffer);
    Keys keys;
    while (std::optional<std::string> key = buffer.take()) {
        keys.push_back(*key);
    }
    return keys;
}

Keys web_keys(const char* code, const char* key, int modifiers) {
    const std::optional<std::string> text = platform::web_key_text(code, key, modifiers);
    return text ? Keys{*text} : Keys{};
}

// The terminal: the bytes in one read, and whatever waited decided after the
// decoder's wait.
Keys terminal_keys(const std::string& bytes) {
    platform::KeyDecoder decoder;
    Keys keys;
    const platform::KeyDecoder::Clock::time_point start{};
    decoder.decode(bytes, start, keys);
    decoder.decode("", start + platform::KeyDecoder::escape_timeout, keys);
    return keys;
}

TEST(PcKeyTable, EveryDisplayGivesTheKeyTheSameText) {
    struct Row {
        const char* name;
        SDL_Keysym sdl;
        const char* sdl_text;  // nullptr: SDL types nothing with the press
        const char* dom_code;
        const char* dom_key;
        int dom_modifiers;
        std::string xterm;
        std::string kitty;  // empty: as xterm's
        Keys keys;          // empty: no key
    };
    const auto sdl = [](SDL_Keycode key, std::uint16_t modifiers,
                        SDL_Scancode place = SDL_SCANCODE_UNKNOWN) {
        return SDL_Keysym{place, key, modifiers, 0};
    };
    const Row rows[] = {
        {"q", sdl(SDLK_q, KMOD_NONE, SDL_SCANCODE_Q), "q", "KeyQ", "q", 0, "q", "", {"q"}},
        {"Alt+Q",
         sdl(SDLK_q, KMOD_LALT, SDL_SCANCODE_Q),
         "q",
         "KeyQ",
         "q",
         web::alt,
         "\x1Bq",
         "\x1B[113;3u",
         {code(0x10)}},
        {"Alt+Shift+Q",
         sdl(SDLK_q, KMOD_LALT | KMOD_LSHIFT, SDL_SCANCODE_Q),
         "Q",
         "KeyQ",
         "Q",
         web::alt | web::shift,
         "\x1BQ",
         "\x1B[113;4u",
         {code(0x10)}},
        {"Ctrl+Q",
         sdl(SDLK_q, KMOD_LCTRL, SDL_SCANCODE_Q),
         nullptr,
         "KeyQ",
         "q",
         web::ctrl,
         "\x11",
         "\x1B[113;5u",
         {"\x11"}},
        {"Escape",
         sdl(SDLK_ESCAPE, KMOD_NONE),
         nullptr,
         "Escape",
         "Escape",
         0,
         "\x1B",
         "\x1B[27u",
         {"\x1B"}},
        {"Alt+Escape",
         sdl(SDLK_ESCAPE, KMOD_LALT),
         nullptr,
         "Escape",
         "Escape",
         web::alt,
         "\x1B\x1B",
         "\x1B[27;3u",
         {code(0x01)}},
        {"Enter", sdl(SDLK_RETURN, KMOD_NONE), nullptr, "Enter", "Enter", 0, "\r", "", {"\r"}},
        {"Alt+Enter, the display's full-screen key",
         sdl(SDLK_RETURN, KMOD_LALT),
         nullptr,
         "Enter",
         "Enter",
         web::alt,
         "\x1B\r",
         "\x1B[13;3u",
         {}},
        {"Tab", sdl(SDLK_TAB, KMOD_NONE), nullptr, "Tab", "Tab", 0, "\t", "", {"\t"}},
        {"Shift+Tab",
         sdl(SDLK_TAB, KMOD_LSHIFT),
         nullptr,
         "Tab",
         "Tab",
         web::shift,
         "\x1B[Z",
         "\x1B[9;2u",
         {code(0x0F)}},
        {"Backspace",
         sdl(SDLK_BACKSPACE, KMOD_NONE),
         nullptr,
         "Backspace",
         "Backspace",
         0,
         "\x7F",
         "",
         {"\b"}},
        {"Alt+Backspace",
         sdl(SDLK_BACKSPACE, KMOD_LALT),
         nullptr,
         "Backspace",
         "Backspace",
         web::alt,
         "\x1B\x7F",
         "\x1B[127;3u",
         {code(0x0E)}},
        {"F1", sdl(SDLK_F1, KMOD_NONE), nullptr, "F1", "F1", 0, "\x1BOP", "", {code(0x3B)}},
        {"Shift+F1",
         sdl(SDLK_F1, KMOD_LSHIFT),
         nullptr,
         "F1",
         "F1",
         web::shift,
         "\x1B[1;2P",
         "",
         {code(0x54)}},
        {"Ctrl+F1",
         sdl(SDLK_F1, KMOD_LCTRL),
         nullptr,
         "F1",
         "F1",
         web::ctrl,
         "\x1B[1;5P",
         "",
         {code(0x5E)}},
        {"Alt+F1",
         sdl(SDLK_F1, KMOD_LALT),
         nullptr,
         "F1",
         "F1",
         web::alt,
         "\x1B[1;3P",
         "",
         {code(0x68)}},
        {"F12", sdl(SDLK_F12, KMOD_NONE), nullptr, "F12", "F12", 0, "\x1B[24~", "", {code(0x86)}},
        {"Up",
         sdl(SDLK_UP, KMOD_NONE),
         nullptr,
         "ArrowUp",
         "ArrowUp",
         0,
         "\x1B[A",
         "",
         {code(0x48)}},
        {"Ctrl+Left",
         sdl(SDLK_LEFT, KMOD_LCTRL),
         nullptr,
         "ArrowLeft",
         "ArrowLeft",
         web::ctrl,
         "\x1B[1;5D",
         "",
         {code(0x73)}},
        {"Alt+Home",
         sdl(SDLK_HOME, KMOD_LALT),
         nullptr,
         "Home",
         "Home",
         web::alt,
         "\x1B[1;3H",
         "",
         {code(0x97)}},
        {"Ctrl+Home",
         sdl(SDLK_HOME, KMOD_LCTRL),
         nullptr,
         "Home",
         "Home",
         web::ctrl,
         "\x1B[1;5H",
         "",
         {code(0x77)}},
        {"Delete",
         sdl(SDLK_DELETE, KMOD_NONE),
         nullptr,
         "Delete",
         "Delete",
         0,
         "\x1B[3~",
         "",
         {code(0x53)}},
        {"Ctrl+Page Down",
         sdl(SDLK_PAGEDOWN, KMOD_LCTRL),
         nullptr,
         "PageDown",
         "PageDown",
         web::ctrl,
         "\x1B[6;5~",
         "",
         {code(0x76)}},
        {"Alt+1",
         sdl(SDLK_1, KMOD_LALT, SDL_SCANCODE_1),
         "1",
         "Digit1",
         "1",
         web::alt,
         "\x1B"
         "1",
         "\x1B[49;3u",
         {code(0x78)}},
        {"+",
         sdl(SDLK_EQUALS, KMOD_LSHIFT, SDL_SCANCODE_EQUALS),
         "+",
         "Equal",
         "+",
         web::shift,
         "+",
         "",
         {"+"}},
        {"-", sdl(SDLK_MINUS, KMOD_NONE, SDL_SCANCODE_MINUS), "-", "Minus", "-", 0, "-", "", {"-"}},
        {"Ctrl+-",
         sdl(SDLK_MINUS, KMOD_LCTRL, SDL_SCANCODE_MINUS),
         nullptr,
         "Minus",
         "-",
         web::ctrl,
         "\x1F",
         "\x1B[45;5u",
         {"\x1F"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(window_keys(row.sdl, row.sdl_text), row.keys) << "the window";
        EXPECT_EQ(web_keys(row.dom_code, row.dom_key, row.dom_modifiers), row.keys) << "the page";
        EXPECT_EQ(terminal_keys(row.xterm), row.keys) << "the terminal";
        if (!row.kitty.empty()) {
            EXPECT_EQ(terminal_keys(row.kitty), row.keys) << "the terminal, kitty's keys";
        }
    }
}

}  // namespace
