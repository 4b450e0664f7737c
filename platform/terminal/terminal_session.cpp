#include "platform/terminal/terminal_session.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <span>

#include "platform/pc/standard_input_keyboard.hpp"
#include "platform/runtime/posix_io.hpp"
#include "platform/runtime/raw_terminal.hpp"
#include "platform/terminal/escape_sequences.hpp"

namespace platform {

namespace {

// Long enough for a terminal across a slow link; a terminal that answers comes
// back at once, with its Device Attributes.
constexpr std::chrono::milliseconds answer_timeout{500};

// The signals the session handles; each of their handlers runs with all of
// them held. RawTerminal has SIGTERM, SIGHUP, SIGTSTP and SIGCONT: it gives the
// terminal back for a stop and takes it again after; the session's own is
// SIGWINCH.
constexpr std::array handled_signals{SIGTERM, SIGHUP, SIGTSTP, SIGCONT, SIGWINCH};
struct sigaction previous_resize_action {};
volatile sig_atomic_t resized = 0;

void on_resize(int /*signal_number*/) {
    resized = 1;
}

void install_handlers() {
    struct sigaction action {};
    action.sa_handler = &on_resize;
    sigemptyset(&action.sa_mask);
    for (const int other : handled_signals) {
        sigaddset(&action.sa_mask, other);
    }
    action.sa_flags = SA_RESTART;
    (void)sigaction(SIGWINCH, &action, &previous_resize_action);
}

void restore_handlers() {
    (void)sigaction(SIGWINCH, &previous_resize_action, nullptr);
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

// The screen cleared and the cursor home before the alternate screen is left:
// a terminal without one (GNU screen's default) ignores leaving it, and then
// the shell's prompt comes at the top left of a clean screen, not where the
// picture left the cursor.
std::string leave_sequence(const TerminalReplies& replies, bool kitty) {
    std::string text;
    if (kitty) {
        text += sequence::delete_kitty_images;
    }
    text += sequence::plain_clear_screen;
    text += sequence::cursor_home;
    if (replies.cursor_shown != false) {
        text += sequence::cursor_shown;
    }
    if (replies.alternate_screen != true) {
        text += sequence::alternate_screen_off;
    }
    return text;
}

// The queries of terminal_query.hpp, in their order, the alternate screen
// entered between them.
std::string queries() {
    std::string text(main_screen_queries);
    text += sequence::alternate_screen_on;
    text += behind_multiplexer(std::getenv("TMUX"), std::getenv("STY"), std::getenv("TERM"))
                ? alternate_screen_queries
                : alternate_screen_queries_with_kitty;
    return text;
}

}  // namespace

std::unique_ptr<TerminalSession> TerminalSession::take(int output_fd, std::string& why_not) {
    if (isatty(output_fd) != 1) {
        return nullptr;
    }
    int input_fd = -1;
    bool opened = false;
    if (same_terminal(STDIN_FILENO, output_fd)) {
        input_fd = STDIN_FILENO;
    } else {
        const char* name = ttyname(output_fd);
        const std::string shown = name != nullptr ? name : "on standard output";
        input_fd = name != nullptr ? open(name, O_RDONLY | O_NOCTTY | O_CLOEXEC) : -1;
        opened = input_fd >= 0;
        const int open_error = errno;
        if (!opened && !keys_from_standard_input()) {
            why_not =
                "the terminal " + shown + " cannot be read for keys: " + std::strerror(open_error);
            return nullptr;
        }
    }

    std::unique_ptr<RawTerminal> raw;
    {
        const HeldSignals held;
        raw = RawTerminal::take(output_fd, RawMode::screen, handled_signals);
        if (raw != nullptr) {
            install_handlers();
        }
    }
    if (raw == nullptr) {
        if (opened) {
            close(input_fd);
        }
        return nullptr;
    }
    std::unique_ptr<TerminalSession> session(new TerminalSession(output_fd, input_fd, opened));
    session->raw_ = std::move(raw);
    {
        // The queries enter the alternate screen: a signal meanwhile leaves it.
        const HeldSignals held;
        session->raw_->set_leave_bytes(leave_sequence({}, false));
    }
    session->replies_ = session->ask();
    {
        // A signal from here on gives back what the enter sequence took, also
        // when it comes while that sequence waits for the terminal.
        const HeldSignals held;
        const std::string enter = enter_sequence(session->replies_);
        session->raw_->set_enter_bytes(enter);
        session->raw_->set_leave_bytes(leave_sequence(session->replies_, false));
        (void)session->write(enter);
    }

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
    if (raw_ != nullptr) {
        raw_->set_leave_bytes(leave_sequence(replies_, true));
    }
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

TerminalReplies TerminalSession::ask() const {
    using Clock = std::chrono::steady_clock;
    if (!raw_->write_screen(queries()) || input_fd_ < 0) {
        return {};
    }
    const Clock::time_point deadline = Clock::now() + answer_timeout;
    std::string received;
    TerminalReplies replies;
    while (!replies.answered) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            break;
        }
        pollfd input{input_fd_, POLLIN, 0};
        const int ready = poll(&input, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            break;
        }
        std::array<char, 512> buffer{};
        const ReadOutcome got = read_some(input_fd_, std::span(buffer));
        if (got.bytes == 0) {
            break;
        }
        received.append(buffer.data(), got.bytes);
        replies = parse_replies(received);
    }
    return replies;
}

bool TerminalSession::read_input(std::string& into) const {
    if (given_back_ || input_fd_ < 0) {
        return true;
    }
    while (true) {
        pollfd input{input_fd_, POLLIN, 0};
        if (poll(&input, 1, 0) <= 0) {
            return true;
        }
        std::array<char, 256> buffer{};
        const ReadOutcome got = read_some(input_fd_, std::span(buffer));
        if (got.bytes == 0) {
            // The terminal's end (hung up) or a read that failed.
            return got.error == EAGAIN;
        }
        into.append(buffer.data(), got.bytes);
        if (got.bytes < buffer.size()) {
            return true;
        }
    }
}

bool TerminalSession::write(std::string_view bytes) const {
    if (given_back_) {
        return false;
    }
    return bytes.empty() || raw_->write_screen(bytes);
}

bool TerminalSession::take_resized() {
    const bool was = resized != 0;
    resized = 0;
    return was;
}

bool TerminalSession::take_continued() {
    return RawTerminal::take_continued();
}

void TerminalSession::give_back() {
    if (given_back_) {
        return;
    }
    given_back_ = true;
    // The leave sequence waits for a slow terminal as long as it needs; the
    // ending signals are let in meanwhile.
    raw_.reset();
    const HeldSignals held;
    restore_handlers();
}

}  // namespace platform
