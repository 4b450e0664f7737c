#include "platform/pc/standard_input_keyboard.hpp"

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>

#include "platform/runtime/posix_io.hpp"

namespace platform {

bool keys_from_standard_input() {
    struct stat status {};
    if (::fstat(STDIN_FILENO, &status) != 0) {
        return false;
    }
    return S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode) || S_ISREG(status.st_mode);
}

namespace {

// Standard input has something to read (input, its end or an error) before
// `until`, to the millisecond up (a wait of at least one).
bool standard_input_ready(std::optional<pc::RealTime::Clock::time_point> until) {
    int timeout_ms = -1;
    if (until) {
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(*until - pc::RealTime::Clock::now());
        timeout_ms = static_cast<int>(std::max<std::int64_t>(left.count(), 1));
    }
    pollfd input{STDIN_FILENO, POLLIN, 0};
    const int ready = ::poll(&input, 1, timeout_ms);
    return ready > 0 || (ready < 0 && errno != EINTR);
}

}  // namespace

pc::KeyPoll StandardInputKeyboard::poll_key() {
    display_.charge_key_poll();
    if (!display_.take_input()) {
        return pc::KeyPoll{true, {}};
    }
    while (display_.wait_for_input(&standard_input_ready)) {
        char byte = 0;
        const ReadOutcome got = read_some(STDIN_FILENO, std::span(&byte, 1));
        if (got.bytes == 1) {
            return pc::KeyPoll{false, std::string(1, byte)};
        }
        if (got.error != EAGAIN) {
            break;  // the end of the input; a read error ends it the same way
        }
    }
    return pc::KeyPoll{true, {}};
}

}  // namespace platform
