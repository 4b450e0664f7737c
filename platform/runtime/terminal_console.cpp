#include "platform/runtime/terminal_console.hpp"

#include <termios.h>
#include <unistd.h>

#include <memory>
#include <span>
#include <thread>

#include "platform/runtime/posix_io.hpp"
#include "platform/runtime/raw_terminal.hpp"

namespace platform {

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
    // put the terminal back.
    const std::unique_ptr<RawTerminal> raw = RawTerminal::take(STDIN_FILENO, RawMode::keys);
    std::this_thread::sleep_for(pause);
    if (raw == nullptr) {
        return;
    }
    tcflush(STDIN_FILENO, TCIFLUSH);
    char key = 0;
    (void)read_some(STDIN_FILENO, std::span(&key, 1));
}

}  // namespace platform
