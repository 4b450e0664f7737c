// The raw terminal on a pseudo-terminal: what each mode changes, the bytes
// and settings given back at the end, and a SIGTERM or SIGHUP that gives the
// terminal back before the process dies of it.
#include "platform/runtime/raw_terminal.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <string>
#include <thread>

#include "child_process.hpp"

namespace {

using namespace std::chrono_literals;
using platform::RawMode;
using platform::RawTerminal;

// A pseudo-terminal as a shell leaves it: cooked, echoing, with signal keys.
class Pty {
  public:
    Pty() {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master_ >= 0 && ::grantpt(master_) == 0 && ::unlockpt(master_) == 0) {
            terminal_ = ::open(::ptsname(master_), O_RDWR | O_NOCTTY | O_CLOEXEC);
        }
    }
    ~Pty() {
        ::close(terminal_);
        ::close(master_);
    }
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;

    [[nodiscard]] int terminal() const { return terminal_; }
    [[nodiscard]] termios settings() const {
        termios now{};
        EXPECT_EQ(::tcgetattr(terminal_, &now), 0);
        return now;
    }
    // What the terminal was sent, as its screen would show it.
    std::string sent() const {
        std::string bytes;
        pollfd ready{master_, POLLIN, 0};
        while (::poll(&ready, 1, 100) > 0) {
            std::array<char, 256> buffer{};
            const ssize_t got = ::read(master_, buffer.data(), buffer.size());
            if (got <= 0) {
                break;
            }
            bytes.append(buffer.data(), static_cast<std::size_t>(got));
        }
        return bytes;
    }

  private:
    int master_ = -1;
    int terminal_ = -1;
};

TEST(RawTerminal, EachModeChangesItsFlagsAndTheEndPutsEverythingBack) {
    struct Case {
        const char* name;
        RawMode mode;
        bool translates;  // CR to NL on input, output processing
    };
    const Case cases[] = {
        {"the closing key wait's", RawMode::keys, true},
        {"the terminal output's", RawMode::screen, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pty pty;
        ASSERT_GE(pty.terminal(), 0);
        const termios found = pty.settings();
        ASSERT_NE(found.c_lflag & ICANON, 0U) << "a pseudo-terminal starts cooked";
        struct sigaction ignored {};
        ignored.sa_handler = SIG_IGN;
        struct sigaction test_own {};
        ASSERT_EQ(::sigaction(SIGHUP, &ignored, &test_own), 0);
        {
            const std::unique_ptr<RawTerminal> raw = RawTerminal::take(pty.terminal(), c.mode);
            ASSERT_NE(raw, nullptr);
            EXPECT_TRUE(RawTerminal::taken());
            const termios now = pty.settings();
            EXPECT_EQ(now.c_lflag & (ECHO | ECHONL | ICANON | ISIG | IEXTEN), 0U);
            EXPECT_EQ(now.c_iflag & IXON, 0U);
            EXPECT_EQ(now.c_cc[VMIN], 1);
            EXPECT_EQ(now.c_cc[VTIME], 0);
            EXPECT_EQ((now.c_iflag & ICRNL) != 0, c.translates);
            EXPECT_EQ((now.c_oflag & OPOST) != 0, c.translates);
            raw->set_enter_bytes("[enter]");
            raw->set_leave_bytes("[leave]");
        }
        EXPECT_FALSE(RawTerminal::taken());
        EXPECT_TRUE(test_support::same_terminal_settings(pty.settings(), found));
        EXPECT_EQ(pty.sent(), "[leave]") << "the enter bytes are only for taking it again";
        struct sigaction after {};
        ASSERT_EQ(::sigaction(SIGHUP, nullptr, &after), 0);
        EXPECT_EQ(after.sa_handler, SIG_IGN) << "the former handler is not back";
        ASSERT_EQ(::sigaction(SIGHUP, &test_own, nullptr), 0);
    }
}

TEST(RawTerminal, PutBackAndTakenAgainAsAfterAStop) {
    Pty pty;
    ASSERT_GE(pty.terminal(), 0);
    const termios found = pty.settings();
    const std::unique_ptr<RawTerminal> raw = RawTerminal::take(pty.terminal(), RawMode::screen);
    ASSERT_NE(raw, nullptr);
    const termios raw_settings = pty.settings();
    raw->set_enter_bytes("[enter]");
    raw->set_leave_bytes("[leave]");
    RawTerminal::put_back();
    RawTerminal::put_back();
    EXPECT_TRUE(test_support::same_terminal_settings(pty.settings(), found));
    // The shell changes the settings while the process is stopped.
    termios shell = found;
    shell.c_lflag ^= static_cast<tcflag_t>(ECHOCTL);
    ASSERT_EQ(::tcsetattr(pty.terminal(), TCSANOW, &shell), 0);
    RawTerminal::keep_settings_found_now();
    RawTerminal::take_again();
    EXPECT_TRUE(RawTerminal::taken());
    EXPECT_TRUE(test_support::same_terminal_settings(pty.settings(), raw_settings));
    RawTerminal::put_back();
    EXPECT_TRUE(test_support::same_terminal_settings(pty.settings(), shell))
        << "the shell's settings are the ones to give back";
    EXPECT_EQ(pty.sent(), "[leave][enter][leave]") << "given back once, then taken again";
}

TEST(RawTerminal, NothingOnADescriptorThatIsNoTerminal) {
    int ends[2] = {-1, -1};
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    EXPECT_EQ(RawTerminal::take(ends[0], RawMode::keys), nullptr);
    struct sigaction now {};
    ASSERT_EQ(::sigaction(SIGTERM, nullptr, &now), 0);
    EXPECT_EQ(now.sa_handler, SIG_DFL) << "a handler left behind";
    ::close(ends[0]);
    ::close(ends[1]);
}

// A child takes the terminal and waits; the signal from outside must give the
// terminal back, and the child then dies of that same signal.
TEST(RawTerminal, SigtermAndSighupGiveTheTerminalBackAndEndTheProcessOfThem) {
    for (const int signal_number : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal_number));
        Pty pty;
        ASSERT_GE(pty.terminal(), 0);
        const termios found = pty.settings();
        int ready[2] = {-1, -1};
        ASSERT_EQ(::pipe2(ready, O_CLOEXEC), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const std::unique_ptr<RawTerminal> raw =
                RawTerminal::take(pty.terminal(), RawMode::screen);
            if (raw == nullptr) {
                ::_exit(2);
            }
            raw->set_leave_bytes("[leave]");
            (void)::write(ready[1], "r", 1);
            for (int i = 0; i < 100; ++i) {
                ::usleep(100'000);
            }
            ::_exit(3);  // the signal never came
        }
        ::close(ready[1]);
        char byte = 0;
        ASSERT_EQ(::read(ready[0], &byte, 1), 1) << "the child could not take the terminal";
        ::close(ready[0]);
        EXPECT_FALSE(test_support::same_terminal_settings(pty.settings(), found));
        ASSERT_EQ(::kill(child, signal_number), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status)) << "status " << status;
        EXPECT_EQ(WIFSIGNALED(status) ? WTERMSIG(status) : 0, signal_number);
        EXPECT_TRUE(test_support::same_terminal_settings(pty.settings(), found));
        EXPECT_EQ(pty.sent(), "[leave]");
    }
}

}  // namespace
