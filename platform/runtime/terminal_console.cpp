#include "platform/runtime/terminal_console.hpp"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <span>
#include <thread>

#include "platform/posix_io.hpp"

namespace platform {

namespace {

// While the key read has changed the terminal, a signal that ends the process
// must put the terminal back first. The handler can only reach plain globals.
termios saved_terminal{};
volatile sig_atomic_t terminal_changed = 0;

constexpr std::array ending_signals{SIGTERM, SIGHUP};

void restore_terminal_and_die(int signal_number) {
    if (terminal_changed != 0) {
        (void)tcsetattr(STDIN_FILENO, TCSANOW, &saved_terminal);
        terminal_changed = 0;
    }
    // Die of the same signal, so that the parent sees what happened.
    struct sigaction default_action {};
    default_action.sa_handler = SIG_DFL;
    sigemptyset(&default_action.sa_mask);
    (void)sigaction(signal_number, &default_action, nullptr);
    (void)raise(signal_number);
}

// Installs restore_terminal_and_die for the ending signals while it lives.
class TerminalGuard {
  public:
    explicit TerminalGuard(const termios& changed) {
        struct sigaction action {};
        action.sa_handler = &restore_terminal_and_die;
        sigemptyset(&action.sa_mask);
        for (std::size_t i = 0; i < ending_signals.size(); ++i) {
            sigaction(ending_signals[i], &action, &previous_[i]);
        }
        terminal_changed = 1;
        tcsetattr(STDIN_FILENO, TCSANOW, &changed);
    }
    ~TerminalGuard() {
        tcsetattr(STDIN_FILENO, TCSANOW, &saved_terminal);
        terminal_changed = 0;
        for (std::size_t i = 0; i < ending_signals.size(); ++i) {
            sigaction(ending_signals[i], &previous_[i], nullptr);
        }
    }
    TerminalGuard(const TerminalGuard&) = delete;
    TerminalGuard& operator=(const TerminalGuard&) = delete;

  private:
    std::array<struct sigaction, ending_signals.size()> previous_{};
};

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
    if (tcgetattr(STDIN_FILENO, &saved_terminal) != 0) {
        std::this_thread::sleep_for(pause);
        return;
    }
    termios raw = saved_terminal;
    // No echo, one byte at a time, and Ctrl-C is a key like any other.
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | ISIG | IEXTEN);
    raw.c_iflag &= ~static_cast<tcflag_t>(IXON);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;

    const TerminalGuard guard(raw);
    std::this_thread::sleep_for(pause);
    tcflush(STDIN_FILENO, TCIFLUSH);
    char key = 0;
    (void)read_some(STDIN_FILENO, std::span(&key, 1));
}

}  // namespace platform
