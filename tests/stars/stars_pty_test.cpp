// The real `stars` drawing in a terminal: on a bare pseudo-terminal (the
// signals that give the terminal back, also when it stops reading).
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "child_process.hpp"
#include "terminal_run.hpp"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using stars_test::caption;
using stars_test::eventually;
using stars_test::read_file;
using stars_test::stars_program;
using stars_test::without_display;

// Whether process `pid` waits in a write, or in a wait for its descriptor to
// take more: seen so twice in a row, 50 ms apart, within ten seconds. A task
// that runs shows "running" in /proc/PID/syscall instead of a number.
bool blocked_on_output(pid_t pid) {
    const auto in_output = [pid] {
        std::istringstream line(read_file("/proc/" + std::to_string(pid) + "/syscall"));
        long number = -1;
        line >> number;
        for (const long waiting : {static_cast<long>(SYS_write), static_cast<long>(SYS_writev),
                                   static_cast<long>(SYS_ppoll), static_cast<long>(SYS_pselect6)}) {
            if (number == waiting) {
                return true;
            }
        }
#ifdef SYS_poll
        return number == SYS_poll;
#else
        return false;
#endif
    };
    int seen = 0;
    return eventually([&] {
        seen = in_output() ? seen + 1 : 0;
        return seen >= 2;
    });
}

// `stars` on a pseudo-terminal of the test's own (80 x 24, no pixel size, no
// answers: text cells after the wait for them), held by a shell until the
// test has read the terminal's settings.
class StarsOnAPty : public ::testing::Test {
  protected:
    std::unique_ptr<test_support::PtySession> start() {
        auto stars = std::make_unique<test_support::PtySession>(std::vector<std::string>{
            "/bin/sh", "-c", "read go; exec " + without_display("\"$0\""), stars_program});
        before_ = stars->terminal_settings();
        stars->write("go\n");
        return stars;
    }
    // Once the picture is there: the alternate screen entered and the caption
    // drawn.
    static bool drawn(test_support::PtySession& stars) {
        return stars.read_until("\x1B[?1049h", 10s) && stars.read_until(caption, 10s);
    }
    [[nodiscard]] bool given_back(const test_support::PtySession& stars) const {
        return test_support::same_terminal_settings(before_, stars.terminal_settings());
    }

    termios before_{};
};

TEST_F(StarsOnAPty, HangUpAndTerminateGiveTheTerminalBackExactly) {
    for (const int signal_number : {SIGHUP, SIGTERM}) {
        SCOPED_TRACE(strsignal(signal_number));
        auto stars = start();
        ASSERT_TRUE(drawn(*stars)) << stars->output();
        EXPECT_FALSE(given_back(*stars)) << "not in raw mode";
        EXPECT_EQ(stars->terminal_settings().c_lflag & (ICANON | ECHO | ISIG), 0U);
        const std::size_t drawn_bytes = stars->output().size();
        stars->send_signal(signal_number);
        ASSERT_TRUE(stars->wait_exit(10s).has_value()) << "still running";
        EXPECT_EQ(stars->exit_signal(), signal_number);
        EXPECT_TRUE(given_back(*stars));
        stars->read_for(200ms);  // what the terminal still holds
        const std::string last = stars->output().substr(drawn_bytes);
        EXPECT_TRUE(last.ends_with("\x1B[0m\x1B[2J\x1B[H\x1B[?25h\x1B[?1049l"))
            << "the screen and cursor not given back";
    }
}

// A fatal error (here a divide fault from outside) gives the terminal back
// before its report, so that the report and the closing key wait are on the
// user's own screen; the terminal is as found after the key.
TEST_F(StarsOnAPty, AFatalErrorGivesTheTerminalBackBeforeItsReport) {
    auto stars = start();
    ASSERT_TRUE(drawn(*stars)) << stars->output();
    const std::size_t drawn_bytes = stars->output().size();
    stars->send_signal(SIGFPE);
    ASSERT_TRUE(stars->read_until("Hit any key to return to system", 10s)) << stars->output();
    const std::string last = stars->output().substr(drawn_bytes);
    const std::size_t left = last.find("\x1B[?1049l");
    const std::size_t report = last.find("Division by zero in module STARS");
    ASSERT_NE(report, std::string::npos) << last;
    EXPECT_LT(left, report) << "the report went onto the picture";
    std::this_thread::sleep_for(400ms);  // past the key wait's pause
    stars->write("k");
    const std::optional<int> status = stars->wait_exit(10s);
    ASSERT_TRUE(status.has_value()) << "still waiting for the key";
    EXPECT_EQ(*status, 1);
    EXPECT_TRUE(given_back(*stars));
}

// Breaks are ignored while the star field runs, so SIGINT and SIGQUIT from
// outside change nothing. SIGTSTP gives the terminal back before the stop and
// takes it again after (here the stop itself is dropped: a process group of a
// session without a shell cannot be stopped), and the picture is drawn anew.
TEST_F(StarsOnAPty, BreaksChangeNothingAndAStopGivesTheTerminalBackForItsLength) {
    auto stars = start();
    ASSERT_TRUE(drawn(*stars)) << stars->output();
    const termios raw = stars->terminal_settings();
    stars->send_signal(SIGINT);
    stars->send_signal(SIGQUIT);
    EXPECT_FALSE(stars->wait_exit(500ms).has_value()) << "ended by a break";
    EXPECT_TRUE(test_support::same_terminal_settings(raw, stars->terminal_settings()));

    const std::size_t before_stop = stars->output().size();
    stars->send_signal(SIGTSTP);
    stars->read_for(500ms);
    const std::string around_stop = stars->output().substr(before_stop);
    const std::size_t left = around_stop.find("\x1B[?1049l");
    ASSERT_NE(left, std::string::npos) << "not given back on SIGTSTP";
    const std::size_t again = around_stop.find("\x1B[?1049h", left);
    ASSERT_NE(again, std::string::npos) << "not taken again";
    EXPECT_NE(around_stop.find(caption, again), std::string::npos) << "not drawn anew";
    EXPECT_TRUE(test_support::same_terminal_settings(raw, stars->terminal_settings()));

    stars->write("q");
    const std::optional<int> status = stars->wait_exit(10s);
    ASSERT_TRUE(status.has_value()) << "still running after q";
    EXPECT_EQ(*status, 0);
    EXPECT_TRUE(given_back(*stars));
}

// A terminal that stops reading (an SSH link that hangs, a terminal window
// that no longer reads): its buffer filled, the program blocks on its
// output. SIGTERM and SIGHUP still end it at once, of that signal, and the
// terminal's settings are the ones found at start, which needs no writing (the
// screen cannot be given back: nothing reaches it any more).
TEST_F(StarsOnAPty, ATerminalThatStopsReadingStillEndsAtOnceOnTerminateAndHangUp) {
    for (const int signal_number : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal_number));
        auto stars = start();
        ASSERT_TRUE(drawn(*stars)) << stars->output();
        stars->fill_output_buffer();
        ASSERT_TRUE(blocked_on_output(stars->pid())) << "the stars never waited for the terminal";
        const Clock::time_point sent = Clock::now();
        stars->send_signal(signal_number);
        const std::optional<int> status = stars->wait_exit(5s, false);
        const auto took = Clock::now() - sent;
        ASSERT_TRUE(status.has_value()) << "still running: only SIGKILL would end it";
        EXPECT_LT(took, 1s) << std::chrono::duration<double>(took).count() << " s";
        EXPECT_EQ(stars->exit_signal(), signal_number);
        EXPECT_TRUE(given_back(*stars)) << "the terminal left in raw mode";
    }
}

}  // namespace
