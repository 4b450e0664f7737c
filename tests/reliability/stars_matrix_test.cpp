// The star field's rows of the fault matrix: no display (standard input
// /dev/null or a file, the caller's own environment, a display forced that
// cannot be had, the window forced on a pseudo-terminal as the console), and
// in a private Xvfb server standard input a pipe or a file and signals while
// it runs. The close button is a case of the window tests; the star field in
// the terminal has tests of its own (tests/stars/stars_terminal_test.cpp).
#include <signal.h>

#include <gtest/gtest.h>

#include <thread>

#include "fault_matrix.hpp"
#include "late_leave_proxy.hpp"
#include "stars_window_rows.hpp"
#include "xvfb_server.hpp"

namespace {

using namespace std::chrono_literals;
using matrix::Sandbox;

const std::string stars_program = STARS_PROGRAM;
const std::string no_display_report = matrix::report("Illegal function call", "STARS   ");

// The sandbox's environment, which has no display, with `display` added.
std::vector<std::string> environment_with(const Sandbox& s, const std::string& display) {
    std::vector<std::string> environment = s.environment();
    if (!display.empty()) {
        environment.push_back("DISPLAY=" + display);
    }
    return environment;
}

// stars run by a shell, so that its standard input can be a real file: the
// sandbox's tools/keys.txt.
test_support::RunResult run_with_input_file(const Sandbox& s, const std::string& display) {
    return test_support::run_program(
        {.argv = {"/bin/sh", "-c", "exec \"$0\" < \"$1\"", stars_program, s.tool("keys.txt")},
         .environment = environment_with(s, display),
         .working_directory = s.work(),
         .capture_errors = true});
}

void expect_nothing_created(const Sandbox& s,
                            const std::map<std::string, matrix::EntryState>& before) {
    EXPECT_TRUE(matrix::snapshot(s.root()) == before) << "files changed or created";
}

// The report alone on standard output, as it always was; on standard error
// one line that says why, and nothing of the window library's (SDL is not
// started without a display, and tries X11 alone for DISPLAY alone, so the
// Wayland library never complains that XDG_RUNTIME_DIR is not set).
TEST(FaultMatrix, StarsWithoutDisplay) {
    const std::string not_set =
        "stars: no graphical display (DISPLAY and WAYLAND_DISPLAY are not set)\n";
    struct Case {
        const char* name;
        bool input_is_file;        // otherwise /dev/null
        bool callers_environment;  // the test's own less its display, not the sandbox's
    };
    const Case cases[] = {
        {"standard input /dev/null", false, false},
        {"standard input a file", true, false},
        {"the caller's environment without a display", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sandbox s;
        std::ofstream(s.tool("keys.txt")) << "+-q";
        const auto before = matrix::snapshot(s.root());
        const test_support::RunResult result =
            c.input_is_file ? run_with_input_file(s, "")
                            : test_support::run_program(
                                  {.argv = {stars_program},
                                   .environment = c.callers_environment
                                                      ? stars_test::environment_without_display()
                                                      : s.environment(),
                                   .working_directory = s.work(),
                                   .capture_errors = true});
        EXPECT_EQ(result.exit_status, 1);
        EXPECT_EQ(matrix::masked(result.output), no_display_report);
        EXPECT_EQ(result.errors, not_set);
        expect_nothing_created(s, before);
    }
    // A display that no server holds: its name, and SDL's word after it, on
    // one line whatever bytes the name holds.
    const struct {
        std::string display;
        std::string shown;
    } unreachable[] = {
        {":1999", ":1999"},
        {":1999\n\x1b[2J", ":1999\\n\\e[2J"},
    };
    for (const auto& c : unreachable) {
        SCOPED_TRACE(c.shown);
        Sandbox s;
        std::ofstream(s.tool("keys.txt")) << "q";
        const test_support::RunResult result = run_with_input_file(s, c.display);
        EXPECT_EQ(result.exit_status, 1);
        EXPECT_EQ(matrix::masked(result.output), no_display_report);
        EXPECT_EQ(
            result.errors.rfind("stars: no graphical display (cannot open DISPLAY=" + c.shown, 0),
            0U)
            << result.errors;
        EXPECT_EQ(result.errors.find('\n'), result.errors.size() - 1)
            << "one line: " << result.errors;
        EXPECT_EQ(result.errors.find('\x1b'), std::string::npos) << result.errors;
    }
}

// A display forced that cannot be had, or a value that names none, is the same
// error 5, with one line on standard error after the report that says why.
TEST(FaultMatrix, StarsWithAForcedDisplayThatCannotBeHad) {
    const struct {
        std::string value;
        std::string complaint;
        bool window_library_started;
    } cases[] = {
        {"window", "stars: no graphical display (DISPLAY and WAYLAND_DISPLAY are not set)\n",
         false},
        {"terminal", "stars: STARS_DISPLAY=terminal, but standard output is not a terminal\n",
         false},
        {"tty", "stars: STARS_DISPLAY=tty is neither window nor terminal\n", false},
        // The value as it is set, but on one line and without its controls.
        {"x\ny\x1b[31m\\", "stars: STARS_DISPLAY=x\\ny\\e[31m\\ is neither window nor terminal\n",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        Sandbox s;
        std::vector<std::string> environment = s.environment();
        environment.push_back("STARS_DISPLAY=" + c.value);
        // Standard error joins standard output. The window library, when it was
        // started, may say more there before the program's own line.
        const test_support::RunResult result =
            test_support::run_program({.argv = {"/bin/sh", "-c", "exec \"$0\" 2>&1", stars_program},
                                       .environment = environment,
                                       .working_directory = s.work()});
        EXPECT_EQ(result.exit_status, 1);
        const std::string output = matrix::masked(result.output);
        if (c.window_library_started) {
            EXPECT_TRUE(output.ends_with(no_display_report + c.complaint)) << output;
        } else {
            EXPECT_EQ(output, no_display_report + c.complaint);
        }
    }
}

// An X server that resets when its last client leaves (the default of Xvfb
// and Xorg, as a kiosk or xinit runs them): stars, the only client, starts
// every time, though the previous run left just before, and, where SDL's
// start is tried in a child process first (`with_trial`: SDL_VIDEODRIVER
// names x11 among others), that child is a client of its own that leaves just
// before the window connects. Each of `starts` starts in a row shows its
// window (the run ends 0 and says nothing, where no window is error 5);
// behind the proxy (late_leave_proxy.hpp) when `behind_proxy`.
void expect_every_start_to_show_the_window(int starts, bool behind_proxy, bool with_trial) {
    if (!stars_test::on_path("Xvfb")) {
        GTEST_SKIP() << "needs Xvfb, which scripts/setup-debian installs";
    }
    std::string why_not;
    const auto server = stars_test::XvfbServer::start(why_not, "640x480x24",
                                                      stars_test::LastClientLeaves::server_resets);
    ASSERT_NE(server, nullptr) << why_not;
    std::unique_ptr<stars_test::LateLeaveProxy> proxy;
    if (behind_proxy) {
        proxy = stars_test::LateLeaveProxy::start(server->display(), why_not);
        ASSERT_NE(proxy, nullptr) << why_not;
    }
    Sandbox s;
    std::vector<std::string> environment =
        environment_with(s, proxy ? proxy->display() : server->display());
    environment.push_back("STARS_DISPLAY=window");
    if (with_trial) {
        environment.push_back("SDL_VIDEODRIVER=x11,x11");
    }
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    int failed = 0;
    int started = 0;
    for (; started < starts && std::chrono::steady_clock::now() < deadline; ++started) {
        const test_support::RunResult result =
            test_support::run_program({.argv = {stars_program},
                                       .environment = environment,
                                       .working_directory = s.work(),
                                       .input = "q",
                                       .capture_errors = true});
        if (result.timed_out || result.exit_status != 0 || !result.errors.empty()) {
            ++failed;
            ADD_FAILURE() << "start " << started + 1 << ": status " << result.exit_status << "\n"
                          << result.errors;
        }
    }
    EXPECT_EQ(failed, 0) << "of " << started << " starts";
    EXPECT_GE(started, starts / 2) << "too slow to start often enough";
    if (proxy) {
        EXPECT_GE(proxy->connections_after_leavings(), started) << "no reset's moment met";
    }
}

// Straight to the server a start is lost only now and then: many starts.
TEST(FaultMatrix, StarsOnAServerThatResetsWhenItsLastClientLeaves) {
    for (const bool with_trial : {false, true}) {
        SCOPED_TRACE(with_trial ? "SDL's start tried in a child" : "X11 alone");
        expect_every_start_to_show_the_window(60, false, with_trial);
    }
}

// Behind the proxy every connection that follows a leaving meets the reset's
// moment, the child's leaving before SDL connects and the previous run's
// before the next one's first connection among them.
TEST(FaultMatrix, StarsWhereEveryConnectionAfterALeavingMeetsTheReset) {
    for (const bool with_trial : {false, true}) {
        SCOPED_TRACE(with_trial ? "SDL's start tried in a child" : "X11 alone");
        expect_every_start_to_show_the_window(10, true, with_trial);
    }
}

// A shell holds the program until the test has read the terminal's settings.
// On a terminal the program would draw there: the window is forced.
std::unique_ptr<test_support::PtySession> stars_on_console(const Sandbox& s,
                                                           const std::string& display) {
    std::vector<std::string> argv = {"/usr/bin/env", "-i", "-C", s.work()};
    for (const std::string& entry : environment_with(s, display)) {
        argv.push_back(entry);
    }
    argv.push_back("STARS_DISPLAY=window");
    argv.insert(argv.end(), {"/bin/sh", "-c", "read go; exec \"$0\"", stars_program});
    return std::make_unique<test_support::PtySession>(argv);
}

// Without a display on the console (the window forced), the report is followed
// by the closing key wait; a key ends it, and so does SIGTERM, the terminal put
// back either way.
TEST(FaultMatrix, StarsWithoutDisplayOnTheConsole) {
    for (const bool by_sigterm : {false, true}) {
        SCOPED_TRACE(by_sigterm ? "SIGTERM in the key wait" : "a key");
        Sandbox s;
        auto stars = stars_on_console(s, "");
        const termios before = stars->terminal_settings();
        stars->write("go\n");
        ASSERT_TRUE(stars->read_until("Hit any key to return to system", 15s)) << stars->output();
        // The report, the line that says why, then the key wait.
        const std::string shown = stars->output();
        const std::size_t report =
            shown.find("Illegal function call in module STARS    at address");
        const std::size_t why = shown.find("stars: no graphical display");
        ASSERT_NE(report, std::string::npos) << shown;
        ASSERT_NE(why, std::string::npos) << shown;
        EXPECT_LT(report, why);
        EXPECT_LT(why, shown.find("Hit any key to return to system"));
        std::this_thread::sleep_for(400ms);
        stars->send_signal(SIGINT);
        EXPECT_FALSE(stars->wait_exit(200ms).has_value()) << "ended by SIGINT";
        if (by_sigterm) {
            stars->send_signal(SIGTERM);
        } else {
            stars->write("k");
        }
        const std::optional<int> status = stars->wait_exit(10s);
        ASSERT_TRUE(status.has_value()) << "still waiting";
        if (by_sigterm) {
            EXPECT_EQ(stars->exit_signal(), SIGTERM);
        } else {
            EXPECT_EQ(*status, 1);
        }
        EXPECT_TRUE(test_support::same_terminal_settings(before, stars->terminal_settings()));
    }
}

class StarsInWindow : public matrix::WindowRows {
  protected:
    // stars on the console of a pseudo-terminal, the terminal's settings read
    // before it is let go, and its window looked for.
    struct WindowRun {
        std::unique_ptr<test_support::PtySession> stars;
        termios before{};
        std::optional<std::string> window;
    };
    WindowRun start_in_window(const Sandbox& s) const {
        WindowRun run{stars_on_console(s, server->display())};
        run.before = run.stars->terminal_settings();
        run.stars->write("go\n");
        run.window = stars_test::find_window(*server, run.stars->pid(), 15s);
        return run;
    }
};

// The keys are the bytes of a redirected standard input, a pipe or a file: "q"
// runs the quit sequence; without it the end of the input ends the run.
TEST_F(StarsInWindow, RedirectedStandardInput) {
    struct Case {
        bool from_file;  // otherwise a pipe
        std::string input;
    };
    const Case cases[] = {
        {false, "-+q"}, {false, "-+"}, {false, ""}, {true, "-+q"}, {true, "++--"}, {true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from_file ? "a file" : "a pipe") + " of '" + c.input + "'");
        Sandbox s;
        std::ofstream(s.tool("keys.txt")) << c.input;
        const auto before = matrix::snapshot(s.root());
        const test_support::RunResult result =
            c.from_file
                ? run_with_input_file(s, server->display())
                : test_support::run_program({.argv = {stars_program},
                                             .environment = environment_with(s, server->display()),
                                             .working_directory = s.work(),
                                             .input = c.input});
        EXPECT_FALSE(result.timed_out);
        EXPECT_EQ(result.exit_status, 0);
        EXPECT_EQ(result.output, "");
        expect_nothing_created(s, before);
    }
}

// SIGINT and SIGQUIT are breaks, which the star field ignores. SIGTERM ends it
// by the signal's default action: the terminal was never changed while it ran,
// and the window goes with the process's connection to the display.
TEST_F(StarsInWindow, InterruptsIgnoredAndSigtermEndsTheRunCleanly) {
    Sandbox s;
    const auto [stars, before, window] = start_in_window(s);
    ASSERT_TRUE(window.has_value()) << "no window; output: " << stars->output();
    stars->send_signal(SIGINT);
    stars->send_signal(SIGQUIT);
    EXPECT_FALSE(stars->wait_exit(500ms).has_value()) << "ended by SIGINT or SIGQUIT";
    EXPECT_TRUE(stars_test::window_exists(*server, *window));
    stars->send_signal(SIGTERM);
    ASSERT_TRUE(stars->wait_exit(10s).has_value()) << "still running after SIGTERM";
    EXPECT_EQ(stars->exit_signal(), SIGTERM);
    EXPECT_TRUE(window_gone(*window));
    EXPECT_TRUE(test_support::same_terminal_settings(before, stars->terminal_settings()));
}

}  // namespace
