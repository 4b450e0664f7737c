#include "platform/screen/standard_input_keyboard.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <span>

#include "platform/posix_io.hpp"

namespace platform {

bool keys_from_standard_input() {
    struct stat status {};
    if (::fstat(STDIN_FILENO, &status) != 0) {
        return false;
    }
    return S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode) || S_ISREG(status.st_mode);
}

KeyPoll StandardInputKeyboard::poll_key() {
    display_.charge_key_poll();
    if (!display_.take_input()) {
        return KeyPoll{true, {}};
    }
    while (display_.wait_for_input(STDIN_FILENO)) {
        char byte = 0;
        const ReadOutcome got = read_some(STDIN_FILENO, std::span(&byte, 1));
        if (got.bytes == 1) {
            return KeyPoll{false, std::string(1, byte)};
        }
        if (got.error != EAGAIN) {
            break;  // the end of the input; a read error ends it the same way
        }
    }
    return KeyPoll{true, {}};
}

}  // namespace platform
