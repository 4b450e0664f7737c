#include "common/pc/display_keyboard.hpp"

namespace pc {

KeyPoll DisplayKeyboard::poll_key() {
    display_.charge_key_poll();
    if (!display_.take_input()) {
        return KeyPoll{true, {}};
    }
    return KeyPoll{false, display_.take_key().value_or(std::string{})};
}

}  // namespace pc
