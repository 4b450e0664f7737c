#include "platform/runtime/raw_terminal.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

#include "platform/runtime/posix_io.hpp"

namespace platform {

namespace {

// ST, which ends a string (an image) that a handler cut short.
constexpr std::string_view string_terminator = "\x1B\\";

constexpr std::size_t screen_bytes_capacity = 96;

// What the signal handlers need, in plain globals: they may only write and
// set the terminal.
struct ScreenBytes {
    std::array<char, screen_bytes_capacity> bytes{};
    std::size_t size = 0;

    void set(std::string_view text) {
        size = std::min(text.size(), bytes.size());
        std::copy_n(text.begin(), size, bytes.begin());
    }
    [[nodiscard]] std::string_view text() const { return {bytes.data(), size}; }
};

int terminal_fd = -1;  // whose settings are changed
int screen_fd = -1;    // where the bytes go: a description of its own, or terminal_fd
bool screen_fd_own = false;
termios found_settings{};
termios raw_settings{};
ScreenBytes enter_bytes;
ScreenBytes leave_bytes;
sigset_t held_while_writing{};  // the ending signals and the owner's
volatile sig_atomic_t is_taken = 0;
volatile sig_atomic_t writing = 0;  // the owner's bytes are being written
volatile sig_atomic_t cut_in = 0;   // and a handler wrote its own meanwhile

volatile sig_atomic_t continued = 0;  // since the owner last looked

// The signals whose handlers are RawTerminal's own: the two that end the
// process, and the stop and the continue.
constexpr std::array ending_signals{SIGTERM, SIGHUP};
constexpr std::array handled_signals{SIGTERM, SIGHUP, SIGTSTP, SIGCONT};
std::array<struct sigaction, handled_signals.size()> previous_actions{};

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

// The terminal `fd` opened again by name, non-blocking and for writing only;
// -1 when it cannot be (another user's terminal) or the name is another
// device's.
int own_description(int fd) {
    const char* name = ttyname(fd);
    if (name == nullptr) {
        return -1;
    }
    const int own = open(name, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (own < 0) {
        return -1;
    }
    struct stat found {};
    struct stat opened {};
    if (fstat(fd, &found) != 0 || fstat(own, &opened) != 0 || found.st_rdev != opened.st_rdev) {
        close(own);
        return -1;
    }
    return own;
}

// The bytes of a handler, or of the owner giving the terminal back, written
// without blocking and for at most give_back_wait. A description that blocks
// is made non-blocking meanwhile.
void write_briefly(std::string_view bytes) {
    const int flags = screen_fd_own ? -1 : fcntl(screen_fd, F_GETFL);
    const bool lent = flags >= 0 && (flags & O_NONBLOCK) == 0;
    if (lent) {
        (void)fcntl(screen_fd, F_SETFL, flags | O_NONBLOCK);
    }
    (void)write_all_by(screen_fd, bytes,
                       std::chrono::steady_clock::now() + RawTerminal::give_back_wait);
    if (lent) {
        (void)fcntl(screen_fd, F_SETFL, flags);
    }
}

// A handler's own bytes. When they come in the middle of the owner's, those
// are dropped, and a string they cut short is ended first.
void write_between(std::string_view bytes) {
    std::array<char, string_terminator.size() + screen_bytes_capacity> all{};
    std::size_t size = 0;
    if (writing != 0) {
        cut_in = 1;
        size = std::copy(string_terminator.begin(), string_terminator.end(), all.begin()) -
               all.begin();
    }
    size = std::copy(bytes.begin(), bytes.end(), all.begin() + static_cast<std::ptrdiff_t>(size)) -
           all.begin();
    if (size > 0) {
        write_briefly({all.data(), size});
    }
}

enum class Written { whole, dropped, failed };

// The owner's bytes. With `waiting`, the caller holds the signals and they are
// let in (that mask) only while the terminal takes no more; without it, they
// may come at any time.
Written write_owned(std::string_view bytes, const sigset_t* waiting) {
    cut_in = 0;
    writing = 1;
    Written outcome = Written::whole;
    while (!bytes.empty()) {
        if (cut_in != 0 || is_taken == 0) {
            outcome = Written::dropped;
            break;
        }
        const ssize_t written = ::write(screen_fd, bytes.data(), bytes.size());
        if (written > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(written));
            continue;
        }
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd output{screen_fd, POLLOUT, 0};
            if (waiting != nullptr) {
                (void)ppoll(&output, 1, nullptr, waiting);
            } else {
                (void)poll(&output, 1, -1);
            }
            continue;
        }
        outcome = Written::failed;  // the terminal is gone
        break;
    }
    writing = 0;
    return outcome;
}

// The signals held while it lives, and the mask that lets them in again.
class HeldWhileWriting {
  public:
    HeldWhileWriting() {
        (void)sigprocmask(SIG_BLOCK, &held_while_writing, &previous_);
        letting_in_ = previous_;
        for (int s = 1; s < NSIG; ++s) {
            if (sigismember(&held_while_writing, s) == 1) {
                sigdelset(&letting_in_, s);
            }
        }
    }
    ~HeldWhileWriting() { (void)sigprocmask(SIG_SETMASK, &previous_, nullptr); }
    HeldWhileWriting(const HeldWhileWriting&) = delete;
    HeldWhileWriting& operator=(const HeldWhileWriting&) = delete;

    // Writes as the description allows: held but for the waits on a
    // description of its own, let in throughout on one that may block.
    Written write(std::string_view bytes) const {
        if (screen_fd_own) {
            return write_owned(bytes, &letting_in_);
        }
        (void)sigprocmask(SIG_SETMASK, &letting_in_, nullptr);
        const Written outcome = write_owned(bytes, nullptr);
        (void)sigprocmask(SIG_BLOCK, &held_while_writing, nullptr);
        return outcome;
    }

  private:
    sigset_t previous_{};
    sigset_t letting_in_{};
};

void on_ending_signal(int signal_number) {
    RawTerminal::put_back();
    // Die of the same signal, so that the parent sees what happened.
    struct sigaction default_action {};
    default_action.sa_handler = SIG_DFL;
    sigemptyset(&default_action.sa_mask);
    (void)sigaction(signal_number, &default_action, nullptr);
    (void)raise(signal_number);
}

void set_action(int signal_number, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_mask = held_while_writing;
    action.sa_flags = SA_RESTART;
    (void)sigaction(signal_number, &action, nullptr);
}

// The terminal given back for the stop, as the shell expects to find it, and
// taken again once continued.
void on_stop(int /*signal_number*/) {
    const int saved_errno = errno;
    const bool was_taken = RawTerminal::taken();
    if (was_taken) {
        RawTerminal::put_back();
    }
    struct sigaction default_action {};
    default_action.sa_handler = SIG_DFL;
    sigemptyset(&default_action.sa_mask);
    (void)sigaction(SIGTSTP, &default_action, nullptr);
    sigset_t stop{};
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    (void)sigprocmask(SIG_UNBLOCK, &stop, nullptr);
    (void)raise(SIGTSTP);
    // Continued: the shell had the terminal meanwhile and may have changed its
    // settings; those are the ones to give back now.
    (void)sigprocmask(SIG_BLOCK, &stop, nullptr);
    set_action(SIGTSTP, &on_stop);
    if (was_taken) {
        RawTerminal::keep_settings_found_now();
        RawTerminal::take_again();
    }
    continued = 1;
    errno = saved_errno;
}

// Also after a stop that was not ours (SIGSTOP): the shell may have put its
// own settings on the terminal.
void on_continue(int /*signal_number*/) {
    if (RawTerminal::taken()) {
        RawTerminal::take_again();
    }
    continued = 1;
}

void install_handlers() {
    for (std::size_t i = 0; i < handled_signals.size(); ++i) {
        (void)sigaction(handled_signals[i], nullptr, &previous_actions[i]);
    }
    for (const int ending : ending_signals) {
        set_action(ending, &on_ending_signal);
    }
    set_action(SIGTSTP, &on_stop);
    set_action(SIGCONT, &on_continue);
}

void restore_handlers() {
    for (std::size_t i = 0; i < handled_signals.size(); ++i) {
        (void)sigaction(handled_signals[i], &previous_actions[i], nullptr);
    }
}

void close_own_description() {
    if (screen_fd_own) {
        close(screen_fd);
    }
    screen_fd = terminal_fd;
    screen_fd_own = false;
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
    screen_fd = fd;
    screen_fd_own = false;
    if (mode == RawMode::screen) {
        if (const int own = own_description(fd); own >= 0) {
            screen_fd = own;
            screen_fd_own = true;
        }
    }
    sigemptyset(&held_while_writing);
    for (const int handled : handled_signals) {
        sigaddset(&held_while_writing, handled);
    }
    for (const int held : held_in_handlers) {
        sigaddset(&held_while_writing, held);
    }
    continued = 0;
    install_handlers();
    if (tcsetattr(fd, TCSANOW, &raw_settings) != 0) {
        restore_handlers();
        close_own_description();
        return nullptr;
    }
    is_taken = 1;
    return std::unique_ptr<RawTerminal>(new RawTerminal());
}

// A stop while the leave bytes wait for the terminal gives it back and takes
// it again: they are written again.
RawTerminal::~RawTerminal() {
    {
        const HeldWhileWriting held;
        while (is_taken != 0 && held.write(leave_bytes.text()) == Written::dropped) {
        }
        if (is_taken != 0) {
            (void)tcsetattr(terminal_fd, TCSANOW, &found_settings);
            is_taken = 0;
        }
        restore_handlers();
    }
    close_own_description();
}

void RawTerminal::set_enter_bytes(std::string_view bytes) {
    enter_bytes.set(bytes);
}

void RawTerminal::set_leave_bytes(std::string_view bytes) {
    leave_bytes.set(bytes);
}

bool RawTerminal::write_screen(std::string_view bytes) const {
    const HeldWhileWriting held;
    return held.write(bytes) == Written::whole;
}

void RawTerminal::put_back() {
    if (is_taken != 0) {
        const int saved_errno = errno;
        (void)tcsetattr(terminal_fd, TCSANOW, &found_settings);
        is_taken = 0;
        write_between(leave_bytes.text());
        errno = saved_errno;
    }
}

void RawTerminal::take_again() {
    const int saved_errno = errno;
    (void)tcsetattr(terminal_fd, TCSANOW, &raw_settings);
    is_taken = 1;
    write_between(enter_bytes.text());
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

bool RawTerminal::take_continued() {
    const bool was = continued != 0;
    continued = 0;
    return was;
}

}  // namespace platform
