// How the window's keys become the PC keyboard's key texts. Characters come
// from SDL's text input, so they follow the user's keyboard layout (the
// numeric keypad's "+" and "-" included); the keys that bring no text are
// taken from the key press: Enter, Tab, Backspace, Escape, Ctrl with a letter
// (Ctrl-C is the character 3), and the cursor and function keys as 0 and the
// PC scan code. Ctrl-Break has no key text.
#pragma once

#include <SDL.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Nothing for a key whose character arrives as text input, and for keys the
// PC keyboard does not have.
std::optional<std::string> key_text_of_press(SDL_Keycode key, std::uint16_t modifiers);

// One key text per character typed. Characters outside ASCII have no code on
// this keyboard and are dropped.
std::vector<std::string> key_texts_of_input(std::string_view utf8);

}  // namespace platform
