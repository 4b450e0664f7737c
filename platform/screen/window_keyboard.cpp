#include "platform/screen/window_keyboard.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

bool keys_from_standard_input() {
    struct stat status {};
    if (::fstat(STDIN_FILENO, &status) != 0) {
        return false;
    }
    return S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode) || S_ISREG(status.st_mode);
}

KeyPoll WindowKeyboard::poll_key() {
    display_.charge_key_poll();
    display_.handle_events();
    if (display_.window_closed()) {
        return KeyPoll{true, {}};
    }
    return KeyPoll{false, display_.take_key().value_or(std::string{})};
}

KeyPoll StandardInputKeyboard::poll_key() {
    display_.charge_key_poll();
    // The window's own keys are not the keyboard now, but its close button is.
    display_.handle_events();
    while (true) {
        if (display_.window_closed() || !display_.wait_for_input(STDIN_FILENO)) {
            return KeyPoll{true, {}};
        }
        char byte = 0;
        const ssize_t got = read(STDIN_FILENO, &byte, 1);
        if (got == 1) {
            return KeyPoll{false, std::string(1, byte)};
        }
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) {
            continue;
        }
        // End of the input; a read error ends it the same way.
        return KeyPoll{true, {}};
    }
}

}  // namespace platform
