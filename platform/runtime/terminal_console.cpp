#include "platform/runtime/terminal_console.hpp"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <span>
#include <thread>

#include "platform/runtime/posix_io.hpp"
#include "platform/runtime/raw_terminal.hpp"

namespace platform {

namespace {

// One byte, or the end of the input. A description that another program left
// non-blocking has no byte yet (EAGAIN): the key is awaited all the same.
void read_one_key(int fd) {
    char key = 0;
    while (true) {
        const ReadOutcome got = read_some(fd, std::span(&key, 1));
        if (got.error != EAGAIN && got.error != EWOULDBLOCK) {
            return;
        }
        pollfd input{fd, POLLIN, 0};
        (void)poll(&input, 1, -1);  // interrupted or ready: read again
    }
}

}  // namespace

void TerminalConsole::write(std::string_view bytes) {
    // Text that cannot be written is lost, as direct console output loses it.
    (void)write_all(STDOUT_FILENO, bytes);
}

void TerminalConsole::write_error(std::string_view bytes) {
    (void)write_all(STDERR_FILENO, bytes);
}

bool TerminalConsole::is_console(common::StandardHandle handle) {
    return isatty(handle == common::StandardHandle::input ? STDIN_FILENO : STDOUT_FILENO) == 1;
}

void TerminalConsole::read_key_after_pause(std::chrono::milliseconds pause) {
    // Ctrl-C is a key like any other; SIGTERM or SIGHUP during the wait still
    // put the terminal back, and a stop gives it back to the shell until the
    // process is continued, when the wait is raw and silent again.
    const std::unique_ptr<RawTerminal> raw = RawTerminal::take(STDIN_FILENO, RawMode::keys);
    std::this_thread::sleep_for(pause);
    if (raw == nullptr) {
        return;
    }
    tcflush(STDIN_FILENO, TCIFLUSH);
    read_one_key(STDIN_FILENO);
}

}  // namespace platform
