// The fault matrix of what doscmd writes: standard output or standard error a
// pipe whose reader has gone, also while command lines come from a pipe, and
// the dates of files stamped long before 1980 or long after 2107. Each run of
// the real doscmd is checked for its outcome, for everything else left as it
// was, and for no process left behind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fault_matrix.hpp"

namespace {

using matrix::Row;
using matrix::Sandbox;

// Runs `command` (a shell command line, doscmd as "$0") with its standard
// output, or with `errors_too` its standard error, a pipe whose reader has
// ended before it starts; then writes its exit status on the row's own output.
Row into_a_closed_pipe(const std::string& name, const std::string& command, bool errors_too,
                       int want_status, const std::string& want_errors = "") {
    const std::string redirection = errors_too ? " 2>&1 >/dev/null" : "";
    return {.name = name,
            .prepare =
                [](Sandbox& s) {
                    for (int i = 0; i < 200; ++i) {
                        s.write("f" + std::to_string(i) + ".dat", "");
                    }
                },
            .want = {0, "status " + std::to_string(want_status) + "\n", false, want_errors},
            .program = "/bin/sh",
            .arguments = {"-c",
                          "exec 3>&1; { sleep 0.2; " + command + redirection +
                              "; echo \"status $?\" >&3; } | true",
                          test_support::doscmd_program}};
}

// Output that cannot be written is lost and the exit status stays: a pipe
// whose reader has gone never ends doscmd by SIGPIPE.
TEST(FaultMatrix, InterpreterOutputIntoAPipeWhoseReaderHasGone) {
    const std::string bad_command = "Bad command or file name\r\n";
    matrix::check_rows({
        into_a_closed_pipe("dir, standard output closed: the listing lost, 0", "\"$0\" '/C dir'",
                           false, 0),
        into_a_closed_pipe("a bad command, standard error closed: the message lost, 1",
                           "\"$0\" '/C foo'", true, 1),
        into_a_closed_pipe("command lines from a pipe, standard output closed: 0",
                           "printf 'dir\\ndir\\n' | \"$0\"", false, 0),
        into_a_closed_pipe("command lines from a pipe with a bad one: 1, its message said",
                           "printf 'dir\\nfoo\\ndir\\n' | \"$0\"", false, 1, bad_command),
        into_a_closed_pipe("command lines from a pipe, standard error closed: 1",
                           "printf 'foo\\ndir\\n' | \"$0\"", true, 1),
        {.name = "dir | head -c 10: 0",
         .prepare =
             [](Sandbox& s) {
                 for (int i = 0; i < 5'000; ++i) {
                     s.write("f" + std::to_string(i) + ".dat", "");
                 }
             },
         .want = {0, "status 0\n"},
         .program = "/bin/bash",
         .arguments = {"-c",
                       "\"$0\" '/C dir' | head -c 10 >/dev/null; echo \"status ${PIPESTATUS[0]}\"",
                       test_support::doscmd_program}},
    });
}

// Files on a tmpfs, which keeps any time stamp, mounted over a directory of the
// sandbox in a mount namespace of the row's own. DIR writes its listing beside
// that directory.
TEST(FaultMatrix, DatesBefore1980AndAfter2107) {
    if (const std::string why = matrix::why_no_private_mount(); !why.empty()) {
        GTEST_SKIP() << why;
    }
    const std::string stamps =
        "touch -d @-100000000000 old && touch -d @-1000000000 y1938 && "
        "touch -d @315532799 y1979 && touch -d @4354819200 y2108 && "
        "touch -d @7258118400 y2200";
    matrix::check_rows({
        {.name = "the year -1199, 1938, 1979: 01-01-80 12:00a; 2108, 2200: 12-31-07 11:59p",
         .prepare = [](Sandbox& s) { std::filesystem::create_directory(s.at("stamps")); },
         .want = {0, ""},
         .created = {"list.txt"},
         .environment = {"TZ=UTC"},
         .also =
             [](const Sandbox& s) {
                 const std::string listing = s.read("list.txt");
                 for (const char* line : {"OLD                  0 01-01-80  12:00a\r\n",
                                          "Y1938                0 01-01-80  12:00a\r\n",
                                          "Y1979                0 01-01-80  12:00a\r\n",
                                          "Y2108                0 12-31-07  11:59p\r\n",
                                          "Y2200                0 12-31-07  11:59p\r\n"}) {
                     EXPECT_NE(listing.find(line), std::string::npos) << line << listing;
                 }
             },
         .program = "/usr/bin/unshare",
         .arguments = {"--mount", "/bin/sh", "-c",
                       "mount -t tmpfs none stamps && cd stamps && " + stamps +
                           " && exec \"$0\" '/C dir > ..\\list.txt'",
                       test_support::doscmd_program}},
    });
}

}  // namespace
