#include "platform/terminal/terminal_keyboard.hpp"

#include <unistd.h>

#include <span>

#include "platform/posix_io.hpp"

namespace platform {

KeyPoll TerminalKeyboard::poll_key() {
    display_.charge_key_poll();
    if (!display_.handle_input()) {
        return KeyPoll{true, {}};
    }
    return KeyPoll{false, display_.take_key().value_or(std::string{})};
}

KeyPoll TerminalInputKeyboard::poll_key() {
    display_.charge_key_poll();
    display_.wait_for_input(STDIN_FILENO);
    char byte = 0;
    const ReadOutcome got = read_some(STDIN_FILENO, std::span(&byte, 1));
    if (got.bytes == 1) {
        return KeyPoll{false, std::string(1, byte)};
    }
    // End of the input; a read error ends it the same way.
    return KeyPoll{true, {}};
}

}  // namespace platform
