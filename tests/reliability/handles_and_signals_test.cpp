// The launcher with odd standard handles (a full device, a closed pipe, a
// closed handle, input at its end, a pseudo-terminal for both) and under
// signals: SIGINT and SIGQUIT change nothing, SIGTERM in the closing key wait
// leaves the terminal as it was.
#include <signal.h>

#include <gtest/gtest.h>

#include <thread>

#include "fault_matrix.hpp"

namespace {

using namespace std::chrono_literals;
using matrix::OutputTo;
using matrix::Sandbox;

const std::string code_1004("\xEC\x03", 2);
const std::string runtime_probe = RUNTIME_PROBE;  // the run-time alone, over the real platform

TEST(FaultMatrix, StandardHandles) {
    struct Case {
        std::string name;
        std::optional<std::string> input;
        OutputTo output;
        bool program_missing;  // the fatal path: data02.exe gone after the choice
    };
    const Case cases[] = {
        {"output to /dev/full, program started", std::nullopt, OutputTo::dev_full, false},
        {"output to /dev/full, report lost", std::nullopt, OutputTo::dev_full, true},
        {"output into a closed pipe, program started", std::nullopt, OutputTo::closed_pipe, false},
        {"output into a closed pipe, report lost without SIGPIPE", std::nullopt,
         OutputTo::closed_pipe, true},
        {"output closed, program started", std::nullopt, OutputTo::closed, false},
        {"output closed, report lost", std::nullopt, OutputTo::closed, true},
        {"input at end of file, program started", "", OutputTo::pipe, false},
        {"input at end of file, report without a key wait", "", OutputTo::pipe, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sandbox s;
        s.write("KALDOVER.SWP", code_1004);
        if (c.program_missing) {
            std::filesystem::remove(s.at("data02.exe"));
        }
        std::vector<std::string> environment = s.environment();
        environment.push_back("STAND_IN_RECORD=" + s.record_file());
        const auto before = matrix::state_of(s.at("KALDOVER.SWP"));
        const auto result = test_support::run_program({.argv = {test_support::kaldover_program},
                                                       .environment = environment,
                                                       .working_directory = s.work(),
                                                       .input = c.input,
                                                       .output = c.output,
                                                       .capture_errors = true});
        EXPECT_FALSE(result.timed_out);
        EXPECT_EQ(result.signal, 0);
        if (c.program_missing) {
            EXPECT_EQ(result.exit_status, 1);
            if (c.output == OutputTo::pipe) {
                EXPECT_EQ(matrix::masked(result.output), matrix::report("File not found"));
            }
            // Standard error is none of these: the line that names the file arrives.
            EXPECT_EQ(result.errors, "kaldover: data02.exe: No such file or directory\n");
        } else {
            EXPECT_EQ(result.errors, "");
            EXPECT_EQ(result.exit_status, matrix::started_program_status);
            EXPECT_EQ(test_support::parse_record(s.read("../records/record.txt")).program,
                      "data02.exe");
        }
        EXPECT_TRUE(matrix::state_of(s.at("KALDOVER.SWP")) == before) << "state file changed";
        EXPECT_FALSE(s.has_listing()) << "listing left behind";
    }
}

// With standard output closed, the state file opened later must not take its
// number: a report after a failed read would otherwise be written into it. A
// write-only state file opens and then fails its read.
TEST(FaultMatrix, ClosedOutputNeverLetsTheReportIntoTheStateFile) {
    if (const std::string why = matrix::why_no_unprivileged_user(); !why.empty()) {
        GTEST_SKIP() << why;
    }
    Sandbox s;
    s.write("KALDOVER.SWP", code_1004 + "saved game");
    s.give_work_to_unprivileged_user();
    s.mode("KALDOVER.SWP", 0200);
    const auto before = matrix::state_of(s.at("KALDOVER.SWP"));
    const auto result = test_support::run_program(
        {.argv = matrix::as_unprivileged_user({s.reachable_copy(test_support::kaldover_program)}),
         .environment = s.environment(),
         .working_directory = s.work(),
         .output = OutputTo::closed});
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_TRUE(matrix::state_of(s.at("KALDOVER.SWP")) == before)
        << "state file now holds: " << s.read("KALDOVER.SWP");
    EXPECT_FALSE(s.has_listing());
}

// A program (kaldover unless told) on a pseudo-terminal, held until the test has
// read the terminal's settings: the shell waits for a line before it becomes
// the program.
struct ConsoleRun {
    explicit ConsoleRun(const Sandbox& s,
                        const std::vector<std::string>& program = {test_support::kaldover_program})
        : session(held_until_go(s, program)), before(session.terminal_settings()) {
        session.write("go\n");
    }
    static std::vector<std::string> held_until_go(const Sandbox& s,
                                                  const std::vector<std::string>& program) {
        std::vector<std::string> argv = {
            "/usr/bin/env",       "-i",      "-C", s.work(),
            "PATH=/usr/bin:/bin", "/bin/sh", "-c", "read go; exec \"$0\" \"$@\""};
        argv.insert(argv.end(), program.begin(), program.end());
        return argv;
    }
    test_support::PtySession session;
    termios before;
};

TEST(FaultMatrix, ConsoleKeyWaitIgnoresInterruptsAndRestoresTheTerminal) {
    Sandbox s;
    std::filesystem::remove(s.at("data01.exe"));
    ConsoleRun run(s);
    ASSERT_TRUE(run.session.read_until("Hit any key to return to system", 15s))
        << run.session.output();
    // The report, the line that names the file, then the key wait.
    const std::string shown = run.session.output();
    const std::size_t report = shown.find("File not found in module KALDOVER at address ");
    const std::size_t named = shown.find("kaldover: data01.exe: No such file or directory");
    ASSERT_NE(report, std::string::npos) << shown;
    ASSERT_NE(named, std::string::npos) << shown;
    EXPECT_LT(report, named);
    EXPECT_LT(named, shown.find("Hit any key to return to system"));
    std::this_thread::sleep_for(400ms);  // past the pause that discards typed-ahead keys
    run.session.send_signal(SIGINT);
    run.session.send_signal(SIGQUIT);
    EXPECT_FALSE(run.session.wait_exit(300ms).has_value()) << "ended by SIGINT or SIGQUIT";
    run.session.write("k");
    const std::optional<int> status = run.session.wait_exit(10s);
    ASSERT_TRUE(status.has_value()) << "a key did not end the wait";
    EXPECT_EQ(*status, 1);
    EXPECT_TRUE(test_support::same_terminal_settings(run.before, run.session.terminal_settings()));
    EXPECT_FALSE(s.has_listing());
}

// SIGTERM while the closing key wait holds the terminal, in the run-time on its
// own (the probe's fatal error) and in the launcher (its program is missing).
TEST(FaultMatrix, SigtermInTheKeyWaitRestoresTheTerminal) {
    struct Case {
        std::string name;
        std::vector<std::string> program;
    };
    const Case cases[] = {
        {"the run-time: a fatal error of the probe", {runtime_probe, "fatal", "53"}},
        {"kaldover: data01.exe missing", {test_support::kaldover_program}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sandbox s;
        std::filesystem::remove(s.at("data01.exe"));
        ConsoleRun run(s, c.program);
        ASSERT_TRUE(run.session.read_until("Hit any key to return to system", 15s))
            << run.session.output();
        run.session.read_for(400ms);  // past the pause that discards typed-ahead keys
        run.session.send_signal(SIGTERM);
        ASSERT_TRUE(run.session.wait_exit(10s).has_value()) << "still running after SIGTERM";
        EXPECT_EQ(run.session.exit_signal(), SIGTERM)
            << "ends of the signal, as its parent expects";
        EXPECT_TRUE(
            test_support::same_terminal_settings(run.before, run.session.terminal_settings()));
    }
}

// The interpreter interrupts and quits its parent, the waiting launcher, before
// it writes the listing: the launcher goes on and starts the program.
TEST(FaultMatrix, InterruptsWhileTheInterpreterRunsAreIgnored) {
    matrix::check_row({.name = "SIGINT and SIGQUIT to the launcher during the command run",
                       .prepare =
                           [](Sandbox& s) {
                               std::ofstream(s.tool("listing.txt"), std::ios::binary)
                                   << matrix::listing_of({{"DATA01", "EXE"}});
                               s.script("interpreter",
                                        "kill -INT $PPID; kill -QUIT $PPID; sleep 0.2\ncat '" +
                                            s.tool("listing.txt") + "' > temp\n");
                           },
                       .want = matrix::started("data01.exe"),
                       .environment = {"COMSPEC={tools}/interpreter"}});
}

}  // namespace
