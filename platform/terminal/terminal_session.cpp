#include "platform/terminal/terminal_session.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "platform/posix_io.hpp"
#include "platform/terminal/escape_sequences.hpp"

namespace platform {

namespace {

// Long enough for a terminal across a slow link; a terminal that answers comes
// back at once, with its Device Attributes.
constexpr std::chrono::milliseconds answer_timeout{500};

// What the signal handlers need, in plain globals: the handlers may only write
// and set the terminal.
struct SequenceText {
    std::array<char, 96> bytes{};
    std::size_t size = 0;

    void set(std::string_view text) {
        size = std::min(text.size(), bytes.size());
        std::memcpy(bytes.data(), text.data(), size);
    }
};

int terminal_fd = -1;
termios found_settings{};
termios raw_settings{};
SequenceText enter_text;
SequenceText leave_text;
volatile sig_atomic_t taken = 0;
volatile sig_atomic_t resized = 0;
volatile sig_atomic_t continued = 0;

constexpr std::array handled_signals{SIGTERM, SIGHUP, SIGTSTP, SIGCONT, SIGWINCH};
std::array<struct sigaction, handled_signals.size()> previous_actions{};

void write_text(const SequenceText& text) {
    std::size_t done = 0;
    while (done < text.size) {
        const ssize_t n = ::write(terminal_fd, text.bytes.data() + done, text.size - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return;
        }
        done += static_cast<std::size_t>(n);
    }
}

// Both may run in a signal handler: only write, tcgetattr and tcsetattr.
void put_terminal_back() {
    if (taken != 0) {
        const int saved_errno = errno;
        write_text(leave_text);
        (void)tcsetattr(terminal_fd, TCSANOW, &found_settings);
        taken = 0;
        errno = saved_errno;
    }
}

void take_terminal() {
    (void)tcsetattr(terminal_fd, TCSANOW, &raw_settings);
    write_text(enter_text);
    taken = 1;
}

void set_action(int signal_number, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    for (const int other : handled_signals) {
        sigaddset(&action.sa_mask, other);
    }
    action.sa_flags = SA_RESTART;
    (void)sigaction(signal_number, &action, nullptr);
}

void on_ending_signal(int signal_number) {
    put_terminal_back();
    // Die of the same signal, so that the parent sees what happened.
    struct sigaction default_action {};
    default_action.sa_handler = SIG_DFL;
    sigemptyset(&default_action.sa_mask);
    (void)sigaction(signal_number, &default_action, nullptr);
    (void)raise(signal_number);
}

void on_stop(int /*signal_number*/);
void on_continue(int /*signal_number*/);

void on_stop(int /*signal_number*/) {
    const int saved_errno = errno;
    const bool was_taken = taken != 0;
    if (was_taken) {
        put_terminal_back();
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
        (void)tcgetattr(terminal_fd, &found_settings);
        take_terminal();
    }
    continued = 1;
    errno = saved_errno;
}

// Also after a stop that was not ours (SIGSTOP): the shell may have put its
// own settings on the terminal.
void on_continue(int /*signal_number*/) {
    if (taken != 0) {
        const int saved_errno = errno;
        take_terminal();
        errno = saved_errno;
    }
    continued = 1;
}

void on_resize(int /*signal_number*/) {
    resized = 1;
}

void install_handlers() {
    for (std::size_t i = 0; i < handled_signals.size(); ++i) {
        (void)sigaction(handled_signals[i], nullptr, &previous_actions[i]);
    }
    set_action(SIGTERM, &on_ending_signal);
    set_action(SIGHUP, &on_ending_signal);
    set_action(SIGTSTP, &on_stop);
    set_action(SIGCONT, &on_continue);
    set_action(SIGWINCH, &on_resize);
}

void restore_handlers() {
    for (std::size_t i = 0; i < handled_signals.size(); ++i) {
        (void)sigaction(handled_signals[i], &previous_actions[i], nullptr);
    }
}

// The handled signals held while it lives.
class HeldSignals {
  public:
    HeldSignals() {
        sigset_t held{};
        sigemptyset(&held);
        for (const int s : handled_signals) {
            sigaddset(&held, s);
        }
        (void)sigprocmask(SIG_BLOCK, &held, &previous_);
    }
    ~HeldSignals() { (void)sigprocmask(SIG_SETMASK, &previous_, nullptr); }
    HeldSignals(const HeldSignals&) = delete;
    HeldSignals& operator=(const HeldSignals&) = delete;

  private:
    sigset_t previous_{};
};

termios raw_from(const termios& found) {
    termios raw = found;
    raw.c_iflag &=
        ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    return raw;
}

bool same_terminal(int a, int b) {
    struct stat sa {};
    struct stat sb {};
    return fstat(a, &sa) == 0 && fstat(b, &sb) == 0 && S_ISCHR(sa.st_mode) &&
           sa.st_rdev == sb.st_rdev;
}

// The alternate screen and the hidden cursor, unless they were so already;
// then the screen cleared in black.
std::string enter_sequence(const TerminalReplies& replies) {
    std::string text;
    if (replies.alternate_screen != true) {
        text += sequence::alternate_screen_on;
    }
    if (replies.cursor_shown != false) {
        text += sequence::cursor_hidden;
    }
    text += sequence::clear_screen;
    return text;
}

std::string leave_sequence(const TerminalReplies& replies, bool kitty) {
    std::string text;
    if (kitty) {
        text += sequence::delete_kitty_images;
    }
    text += sequence::plain_clear_screen;
    if (replies.cursor_shown != false) {
        text += sequence::cursor_shown;
    }
    text +=
        replies.alternate_screen != true ? sequence::alternate_screen_off : sequence::cursor_home;
    return text;
}

}  // namespace

std::unique_ptr<TerminalSession> TerminalSession::take(int output_fd) {
    termios found{};
    if (isatty(output_fd) != 1 || tcgetattr(output_fd, &found) != 0) {
        return nullptr;
    }
    int input_fd = -1;
    bool opened = false;
    if (same_terminal(STDIN_FILENO, output_fd)) {
        input_fd = STDIN_FILENO;
    } else if (const char* name = ttyname(output_fd)) {
        input_fd = open(name, O_RDONLY | O_NOCTTY | O_CLOEXEC);
        opened = input_fd >= 0;
    }

    const HeldSignals held;
    terminal_fd = output_fd;
    found_settings = found;
    raw_settings = raw_from(found);
    enter_text.set("");
    leave_text.set("");
    install_handlers();
    if (tcsetattr(output_fd, TCSANOW, &raw_settings) != 0) {
        restore_handlers();
        if (opened) {
            close(input_fd);
        }
        return nullptr;
    }
    taken = 1;
    std::unique_ptr<TerminalSession> session(new TerminalSession(output_fd, input_fd, opened));
    session->replies_ = ask_terminal(output_fd, input_fd, answer_timeout);
    enter_text.set(enter_sequence(session->replies_));
    leave_text.set(leave_sequence(session->replies_, false));
    write_text(enter_text);

    const TerminalSize start = session->size();
    if (start.width_px > 0 && start.height_px > 0) {
        session->cell_width_px_ = start.width_px / std::max(start.columns, 1);
        session->cell_height_px_ = start.height_px / std::max(start.rows, 1);
    }
    return session;
}

TerminalSession::TerminalSession(int output_fd, int input_fd, bool input_opened)
    : output_fd_(output_fd), input_fd_(input_fd), input_opened_(input_opened) {}

TerminalSession::~TerminalSession() {
    give_back();
    if (input_opened_) {
        close(input_fd_);
    }
}

void TerminalSession::uses_kitty_images() {
    const HeldSignals held;
    leave_text.set(leave_sequence(replies_, true));
}

TerminalSize TerminalSession::size() const {
    TerminalSize size;
    winsize window{};
    if (ioctl(output_fd_, TIOCGWINSZ, &window) == 0 && window.ws_col > 0 && window.ws_row > 0) {
        size.columns = window.ws_col;
        size.rows = window.ws_row;
        size.width_px = window.ws_xpixel;
        size.height_px = window.ws_ypixel;
    }
    if (size.width_px == 0 || size.height_px == 0) {
        if (cell_width_px_ > 0) {
            size.width_px = cell_width_px_ * size.columns;
            size.height_px = cell_height_px_ * size.rows;
        } else {
            size.width_px = replies_.width_px;
            size.height_px = replies_.height_px;
        }
    }
    return size;
}

void TerminalSession::write(std::string_view bytes) const {
    if (given_back_ || bytes.empty()) {
        return;
    }
    const HeldSignals held;
    if (taken != 0) {
        // Output that cannot be written (a terminal gone) is lost.
        (void)write_all(output_fd_, bytes);
    }
}

bool TerminalSession::take_resized() {
    const bool was = resized != 0;
    resized = 0;
    return was;
}

bool TerminalSession::take_continued() {
    const bool was = continued != 0;
    continued = 0;
    return was;
}

void TerminalSession::give_back() {
    if (given_back_) {
        return;
    }
    const HeldSignals held;
    put_terminal_back();
    restore_handlers();
    given_back_ = true;
}

}  // namespace platform
