#include "platform/raw_terminal.hpp"

#include <signal.h>
#include <termios.h>

#include <algorithm>
#include <array>
#include <cerrno>

#include "platform/posix_io.hpp"

namespace platform {

namespace {

// What the signal handlers need, in plain globals: they may only write and
// set the terminal.
struct ScreenBytes {
    std::array<char, 96> bytes{};
    std::size_t size = 0;

    void set(std::string_view text) {
        size = std::min(text.size(), bytes.size());
        std::copy_n(text.begin(), size, bytes.begin());
    }
    [[nodiscard]] std::string_view text() const { return {bytes.data(), size}; }
};

int terminal_fd = -1;
termios found_settings{};
termios raw_settings{};
ScreenBytes enter_bytes;
ScreenBytes leave_bytes;
volatile sig_atomic_t is_taken = 0;

constexpr std::array ending_signals{SIGTERM, SIGHUP};
std::array<struct sigaction, ending_signals.size()> previous_actions{};

termios raw_from(const termios& found, RawMode mode) {
    termios raw = found;
    raw.c_iflag &= ~static_cast<tcflag_t>(IXON);
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    if (mode == RawMode::screen) {
        raw.c_iflag &=
            ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL);
        raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    }
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    return raw;
}

void on_ending_signal(int signal_number) {
    RawTerminal::put_back();
    // Die of the same signal, so that the parent sees what happened.
    struct sigaction default_action {};
    default_action.sa_handler = SIG_DFL;
    sigemptyset(&default_action.sa_mask);
    (void)sigaction(signal_number, &default_action, nullptr);
    (void)raise(signal_number);
}

void restore_handlers() {
    for (std::size_t i = 0; i < ending_signals.size(); ++i) {
        (void)sigaction(ending_signals[i], &previous_actions[i], nullptr);
    }
}

}  // namespace

std::unique_ptr<RawTerminal> RawTerminal::take(int fd, RawMode mode,
                                               std::span<const int> held_in_handlers) {
    termios found{};
    if (tcgetattr(fd, &found) != 0) {
        return nullptr;
    }
    terminal_fd = fd;
    found_settings = found;
    raw_settings = raw_from(found, mode);
    enter_bytes.set({});
    leave_bytes.set({});
    struct sigaction action {};
    action.sa_handler = &on_ending_signal;
    sigemptyset(&action.sa_mask);
    for (const int held : held_in_handlers) {
        sigaddset(&action.sa_mask, held);
    }
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < ending_signals.size(); ++i) {
        (void)sigaction(ending_signals[i], &action, &previous_actions[i]);
    }
    if (tcsetattr(fd, TCSANOW, &raw_settings) != 0) {
        restore_handlers();
        return nullptr;
    }
    is_taken = 1;
    return std::unique_ptr<RawTerminal>(new RawTerminal());
}

RawTerminal::~RawTerminal() {
    put_back();
    restore_handlers();
}

void RawTerminal::set_enter_bytes(std::string_view bytes) {
    enter_bytes.set(bytes);
}

void RawTerminal::set_leave_bytes(std::string_view bytes) {
    leave_bytes.set(bytes);
}

void RawTerminal::put_back() {
    if (is_taken != 0) {
        const int saved_errno = errno;
        (void)write_all(terminal_fd, leave_bytes.text());
        (void)tcsetattr(terminal_fd, TCSANOW, &found_settings);
        is_taken = 0;
        errno = saved_errno;
    }
}

void RawTerminal::take_again() {
    const int saved_errno = errno;
    (void)tcsetattr(terminal_fd, TCSANOW, &raw_settings);
    (void)write_all(terminal_fd, enter_bytes.text());
    is_taken = 1;
    errno = saved_errno;
}

void RawTerminal::keep_settings_found_now() {
    const int saved_errno = errno;
    (void)tcgetattr(terminal_fd, &found_settings);
    errno = saved_errno;
}

bool RawTerminal::taken() {
    return is_taken != 0;
}

}  // namespace platform
