// How the window's keys become the PC keyboard's key texts. Characters come
// from SDL's text input, so they follow the user's keyboard layout (the
// numeric keypad's "+" and "-" included); the keys that bring no text are
// taken from the key press: Enter, Tab, Backspace, Escape, and the cursor and
// function keys as 0 and the PC scan code.
//
// With Alt or Ctrl held a PC gives no character but what its BIOS makes of
// the key: Alt with a letter, digit or punctuation key 0 and a scan code
// (Alt+Q = 0, 10h; Alt+1 = 0, 78h), Ctrl with a letter 1 to 26, Ctrl with a
// few punctuation keys a control code (Ctrl+- = 31), and nothing for the rest.
// SDL's text input types the plain character whatever is held, so that text
// is dropped for such a press. AltGr, which types the third characters of
// non-US layouts, is no Alt: its characters arrive as text. Ctrl-Break and
// PrintScreen have no key text.
#pragma once

#include <SDL.h>

#include <optional>
#include <string>
#include <string_view>

#include "common/pc/key_buffer.hpp"

namespace platform {

// The key text that a press gives by itself. Nothing for a key whose
// character arrives as text input, and for keys the PC keyboard does not have
// or gives nothing for.
std::optional<std::string> key_text_of_press(const SDL_Keysym& key);

// The key presses and text input of the window, in the order SDL gives them,
// as key texts in the keyboard buffer. The text of a press follows the press
// within the same batch of events.
class KeyTranslation {
  public:
    void press(const SDL_Keysym& key, pc::KeyBuffer& keys);
    // Characters outside ASCII have no code on this keyboard and are dropped.
    void text(std::string_view utf8, pc::KeyBuffer& keys);
    // After each batch of events: a press with the right Alt key that brought
    // no text was Alt.
    void end_of_events(pc::KeyBuffer& keys);

  private:
    // What becomes of the text input that follows the last press.
    enum class PressText {
        typed,    // the characters are the keys
        dropped,  // Alt or Ctrl: the press gave the key
        // The right Alt key, which is AltGr on many layouts: text other than
        // the key's own character is an AltGr character, otherwise it is Alt.
        alt_or_alt_gr,
    };

    void settle_right_alt(pc::KeyBuffer& keys);

    PressText press_text_ = PressText::typed;
    SDL_Keycode pressed_ = SDLK_UNKNOWN;
    std::optional<std::string> alt_key_;  // what the right Alt press gives as Alt
};

}  // namespace platform
