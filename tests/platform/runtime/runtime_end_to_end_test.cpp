// The real run-time in a real process: the closing key wait on a pseudo-
// terminal, output that cannot be written, signals and the exit status.
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>

#include "child_process.hpp"
#include "temp_directory.hpp"

namespace {

using namespace std::chrono_literals;
using test_support::OutputTo;
using test_support::PtySession;
using test_support::RunOptions;

const std::string probe = RUNTIME_PROBE;
const std::string report = "\r\nFile not found in module KALDOVER at address 0ABC:0123\r\n";
const std::string prompt = "Hit any key to return to system";

TEST(ClosingKeyWait, OnATerminalDiscardsTypeAheadAndEndsOnOneKeyWithoutEcho) {
    PtySession session({probe, "late-fatal", "300"});
    const termios before = session.terminal_settings();
    // Typed while the program still runs, before the wait: discarded. (The
    // terminal itself echoes them then; nothing may be echoed after the prompt.)
    session.write("xyz");
    ASSERT_TRUE(session.read_until(prompt, 5s)) << session.output();
    session.read_for(600ms);
    EXPECT_FALSE(session.wait_exit(0ms).has_value()) << "typed-ahead keys ended the wait";
    session.write("k");
    const auto status = session.wait_exit(5s);
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 1);
    session.read_for(50ms);
    const std::string& out = session.output();
    const std::size_t at = out.find(prompt);
    ASSERT_NE(at, std::string::npos);
    EXPECT_NE(out.find("File not found in module KALDOVER at address 0ABC:0123"),
              std::string::npos);
    const std::string after = out.substr(at + prompt.size());
    EXPECT_EQ(after.find_first_of("xyzk"), std::string::npos) << "echoed: " << after;
    EXPECT_TRUE(test_support::same_terminal_settings(before, session.terminal_settings()));
}

// Another program may have left the terminal's file description non-blocking:
// the wait still waits for its key.
TEST(ClosingKeyWait, WaitsForTheKeyOnANonBlockingTerminal) {
    PtySession session({probe, "fatal", "53"}, test_support::PtyOptions{.non_blocking = true});
    const termios before = session.terminal_settings();
    ASSERT_TRUE(session.read_until(prompt, 5s)) << session.output();
    EXPECT_FALSE(session.wait_exit(600ms).has_value()) << "ended without a key";
    session.write("k");
    const auto status = session.wait_exit(5s);
    ASSERT_TRUE(status.has_value()) << "still waiting after the key";
    EXPECT_EQ(*status, 1);
    EXPECT_TRUE(test_support::same_terminal_settings(before, session.terminal_settings()));
}

bool raw_keys(const termios& settings) {
    return (settings.c_lflag & (ICANON | ECHO)) == 0;
}

// Reads the session until `done` holds; false when it still does not after
// `timeout`.
bool read_while_not(PtySession& session, const std::function<bool()>& done,
                    std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        session.read_for(20ms);
    }
    return true;
}

// Stopped in the wait from an interactive shell (kill -TSTP) and brought back
// with "fg", the wait is raw and silent again: one key ends it, unechoed, and
// nothing of it reaches the shell.
TEST(ClosingKeyWait, IsRawAndSilentAgainAfterAStopAndFg) {
    if (access("/bin/bash", X_OK) != 0) {
        GTEST_SKIP() << "needs bash for job control";
    }
    const test_support::TempDirectory directory("key-wait-stop");
    const std::string pid_file = directory / "pid";
    PtySession shell({"/bin/bash", "--norc", "--noprofile", "-i"},
                     std::vector<std::string>{"PS1=$ ", "HISTFILE=", "HOME=" + directory.path()});
    shell.write("sh -c 'echo $$ > " + pid_file + "; exec " + probe + " fatal 53'\n");
    ASSERT_TRUE(shell.read_until(prompt, 10s)) << shell.output();
    ASSERT_TRUE(read_while_not(
        shell, [&] { return !directory.read("pid").empty(); }, 5s));
    const pid_t pid = std::stoi(directory.read("pid"));
    std::this_thread::sleep_for(400ms);  // past the pause: the key is awaited

    ASSERT_EQ(kill(pid, SIGTSTP), 0);
    ASSERT_TRUE(shell.read_until("Stopped", 5s)) << shell.output();
    const std::size_t before_fg = shell.output().size();
    shell.write("fg\n");
    // The shell names the job it continues, with the terminal its own.
    ASSERT_TRUE(read_while_not(
        shell, [&] { return shell.output().find("fatal 53", before_fg) != std::string::npos; }, 5s))
        << shell.output().substr(before_fg);
    EXPECT_TRUE(read_while_not(
        shell, [&] { return raw_keys(shell.terminal_settings()); }, 5s))
        << "the terminal is the shell's after fg";

    shell.read_for(100ms);
    const std::size_t before_key = shell.output().size();
    shell.write("x");
    ASSERT_TRUE(read_while_not(
        shell, [&] { return shell.output().find("$ ", before_key) != std::string::npos; }, 5s))
        << "the key did not end the wait: " << shell.output().substr(before_key);
    EXPECT_EQ(shell.output().find('x', before_key), std::string::npos)
        << "echoed: " << shell.output().substr(before_key);
    // The shell's next line is the one typed now: the key was not left for it.
    const std::size_t before_echo = shell.output().size();
    shell.write("echo status=$?\n");
    ASSERT_TRUE(shell.read_until("status=1\r\n", 5s)) << shell.output().substr(before_echo);
    EXPECT_EQ(shell.output().find("xecho", before_echo), std::string::npos)
        << shell.output().substr(before_echo);
}

TEST(ClosingKeyWait, NeverAfterANormalEndOnATerminal) {
    PtySession session({probe, "normal"});
    const auto status = session.wait_exit(5s);
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 0);
    EXPECT_EQ(session.output().find(prompt), std::string::npos);
}

TEST(ClosingKeyWait, NotShownWhenAHandleIsRedirected) {
    // Output redirected: the report is the whole output, and no key is awaited.
    const auto piped = test_support::run_program({.argv = {probe, "fatal", "53"}});
    EXPECT_EQ(piped.exit_status, 1);
    EXPECT_EQ(piped.output, report);

    // Input redirected while output stays on the terminal.
    PtySession session({"/bin/sh", "-c", probe + " fatal 53 </dev/null"});
    const auto status = session.wait_exit(5s);
    ASSERT_TRUE(status.has_value()) << "waited for a key with input redirected";
    EXPECT_EQ(*status, 1);
    EXPECT_EQ(session.output().find(prompt), std::string::npos);
}

TEST(FatalReport, UnwritableOutputStillEndsTheRunWithStatusOne) {
    for (const OutputTo output : {OutputTo::dev_full, OutputTo::closed_pipe, OutputTo::closed}) {
        const auto result =
            test_support::run_program({.argv = {probe, "fatal", "75"}, .output = output});
        EXPECT_EQ(result.signal, 0) << "output " << static_cast<int>(output);
        EXPECT_EQ(result.exit_status, 1) << "output " << static_cast<int>(output);
    }
}

TEST(ProcessorTrap, DivisionByZeroIsReportedAsErrorEleven) {
    const auto result = test_support::run_program({.argv = {probe, "divide", "0"}});
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.output.rfind("\r\nDivision by zero in module KALDOVER at address ", 0), 0U)
        << result.output;
}

TEST(BreakChecking, InterruptAndQuitDoNotStopARunningProgram) {
    PtySession session({probe, "sleep", "800"});
    session.read_for(300ms);
    session.send_signal(SIGINT);
    session.send_signal(SIGQUIT);
    session.write("\x03\x1c");  // Ctrl-C and Ctrl-\ typed on the terminal
    const auto status = session.wait_exit(5s);
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 0);
    EXPECT_EQ(session.exit_signal(), 0);
}

std::uint64_t parse_mask(const std::string& output, const std::string& label) {
    const std::size_t at = output.find(label + " ");
    if (at == std::string::npos) {
        return ~0ULL;
    }
    return std::stoull(output.substr(at + label.size() + 1), nullptr, 16);
}

TEST(BreakChecking, DispositionsArePutBackAtTheEnd) {
    const auto bit = [](int signal_number) { return 1ULL << (signal_number - 1); };
    // Started with the default dispositions: ignored during the run, default after.
    const auto plain = test_support::run_program({.argv = {probe, "signals"}});
    ASSERT_EQ(plain.exit_status, 0) << plain.output;
    const std::uint64_t during = parse_mask(plain.output, "during");
    const std::uint64_t after = parse_mask(plain.output, "after");
    EXPECT_NE(during & bit(SIGINT), 0U);
    EXPECT_NE(during & bit(SIGQUIT), 0U);
    EXPECT_NE(during & bit(SIGPIPE), 0U);
    EXPECT_EQ(after & (bit(SIGINT) | bit(SIGQUIT) | bit(SIGPIPE)), 0U);

    // Started with SIGINT already ignored (as from a background shell): it stays so.
    const auto ignored = test_support::run_program(
        {.argv = {"/bin/sh", "-c", "trap '' INT; exec " + probe + " signals"}});
    ASSERT_EQ(ignored.exit_status, 0) << ignored.output;
    EXPECT_NE(parse_mask(ignored.output, "after") & bit(SIGINT), 0U);
    EXPECT_EQ(parse_mask(ignored.output, "after") & bit(SIGQUIT), 0U);

    // Ignored from the first step of main, as stars does before the run-time
    // starts: what was found then is put back, not what the run-time found.
    const auto early = test_support::run_program({.argv = {probe, "early-signals"}});
    ASSERT_EQ(early.exit_status, 0) << early.output;
    EXPECT_EQ(parse_mask(early.output, "during") & (bit(SIGINT) | bit(SIGQUIT) | bit(SIGPIPE)),
              bit(SIGINT) | bit(SIGQUIT) | bit(SIGPIPE));
    EXPECT_EQ(parse_mask(early.output, "after") & (bit(SIGINT) | bit(SIGQUIT) | bit(SIGPIPE)), 0U);
}

}  // namespace
