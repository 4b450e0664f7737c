// The real run-time in a real process: the closing key wait on a pseudo-
// terminal, output that cannot be written, signals and the exit status.
#include <signal.h>

#include <gtest/gtest.h>

#include <string>

#include "child_process.hpp"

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
}

}  // namespace
