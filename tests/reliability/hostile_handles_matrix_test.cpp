// Rows of the fault matrix with odd standard handles of the interpreter and the
// star field: closed ones, which the next open would otherwise take, and a
// standard input of /dev/null, which has no keys to give.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "fault_matrix.hpp"
#include "stars_window_rows.hpp"

namespace {

using namespace std::chrono_literals;
using matrix::Outcome;
using matrix::Row;
using matrix::Sandbox;

const std::string stars_program = STARS_PROGRAM;

// Shell redirections that close standard handles.
const std::string input_closed = "<&-";
const std::string output_closed = ">&-";
const std::string errors_closed = "2>&-";
const std::string all_closed = "<&- >&- 2>&-";

// The bytes of a file of the working directory. (Sandbox::read sets aside a
// gigabyte for them, which costs a second each time.)
std::string contents(const Sandbox& s, const std::string& name) {
    std::ifstream in(s.at(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A listing without what may change between two runs a moment apart: the
// entries' dates and times, and the bytes free.
std::string steady_part(const std::string& listing) {
    std::istringstream lines(listing);
    std::string result;
    std::string line;
    while (std::getline(lines, line)) {
        result +=
            line.find("bytes free") != std::string::npos ? "(bytes free)" : line.substr(0, 22);
        result += '\n';
    }
    return result;
}

// What a run of the interpreter with its handles closed left in `out` equals
// what a run with all of them open writes there.
void expect_listing_in_out(const Sandbox& s) {
    const std::string hostile = contents(s, "out");
    const test_support::RunResult plain = test_support::run_program(
        {.argv = {test_support::doscmd_program, "/C dir > out"}, .working_directory = s.work()});
    ASSERT_EQ(plain.exit_status, 0);
    EXPECT_NE(hostile.find(" Directory of C:\\"), std::string::npos) << hostile;
    EXPECT_EQ(steady_part(hostile), steady_part(contents(s, "out")));
}

void expect_out_empty(const Sandbox& s) {
    EXPECT_EQ(contents(s, "out"), "") << "a message went into the redirection file";
}

// doscmd run by a shell that first applies `redirections`.
Row interpreter_row(const std::string& name, const std::string& redirections,
                    const std::string& command, Outcome want,
                    std::function<void(const Sandbox&)> also) {
    return {.name = name,
            .prepare = [](Sandbox&) {},
            .want = std::move(want),
            .created = {"out"},
            .also = std::move(also),
            .program = "/bin/sh",
            .arguments = {"-c", "exec \"$0\" \"$1\" " + redirections, test_support::doscmd_program,
                          command}};
}

const Outcome quiet{0, ""};
const Outcome bad_command{1, "", false, "Bad command or file name\r\n"};
// With standard error closed the message is lost; the command failed all the same.
const Outcome quietly_bad{1, ""};

TEST(FaultMatrix, InterpreterWithClosedStandardHandles) {
    const Row rows[] = {
        interpreter_row("input closed: the listing goes into the file", input_closed,
                        "/C dir > out", quiet, expect_listing_in_out),
        interpreter_row("output closed: the listing goes into the file", output_closed,
                        "/C dir > out", quiet, expect_listing_in_out),
        interpreter_row("errors closed: the listing goes into the file", errors_closed,
                        "/C dir > out", quiet, expect_listing_in_out),
        interpreter_row("all three closed: the listing goes into the file", all_closed,
                        "/C dir > out", quiet, expect_listing_in_out),
        interpreter_row("input closed: the message stays out of the file", input_closed,
                        "/C nosuch > out", bad_command, expect_out_empty),
        interpreter_row("output closed: the message stays out of the file", output_closed,
                        "/C nosuch > out", bad_command, expect_out_empty),
        interpreter_row("errors closed: the message is lost, not written into the file",
                        errors_closed, "/C nosuch > out", quietly_bad, expect_out_empty),
        interpreter_row("all three closed: the message is lost", all_closed, "/C nosuch > out",
                        quietly_bad, expect_out_empty),
        {.name = "errors closed, command lines from a pipe: the message is lost",
         .prepare = [](Sandbox&) {},
         .want = quietly_bad,
         .created = {"out"},
         .also = expect_out_empty,
         .program = "/bin/sh",
         .arguments = {"-c", "printf 'nosuch > out\\r\\n' | \"$0\" 2>&-",
                       test_support::doscmd_program}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        matrix::check_row(row);
    }
}

// Without a null device (a container with an empty /dev) the closed handles
// are filled all the same. The rows run in a mount namespace of their own,
// with an empty /dev mounted there.
TEST(FaultMatrix, InterpreterWithClosedStandardHandlesAndNoNullDevice) {
    const std::string without_dev = "mount -t tmpfs none /dev && ";
    if (test_support::run_program(
            {.argv = {"/usr/bin/unshare", "-m", "/bin/sh", "-c", without_dev + "exit 0"}})
            .exit_status != 0) {
        GTEST_SKIP() << "no mount namespace with its own /dev can be made here";
    }
    const auto row_without_dev = [&](const std::string& name, const std::string& redirections,
                                     const std::string& command, const Outcome& want,
                                     std::function<void(const Sandbox&)> also) {
        Row row = interpreter_row(name, redirections, command, want, std::move(also));
        row.program = "/usr/bin/unshare";
        row.arguments = {"-m",
                         "/bin/sh",
                         "-c",
                         without_dev + "exec \"$0\" \"$1\" " + redirections,
                         test_support::doscmd_program,
                         command};
        return row;
    };
    const Row rows[] = {
        row_without_dev("errors closed: the message is lost, not written into the file",
                        errors_closed, "/C nosuch > out", quietly_bad, expect_out_empty),
        row_without_dev("all three closed: the listing goes into the file", all_closed,
                        "/C dir > out", quiet, expect_listing_in_out),
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        matrix::check_row(row);
    }
}

// The launcher opens its own files above the standard handles and hands the
// closed ones on as they are; its interpreter fills them for itself.
TEST(FaultMatrix, LauncherWithAllStandardHandlesClosed) {
    const Row row{.name = "all three closed: the listing is made and data01.exe started",
                  .prepare = [](Sandbox&) {},
                  .want = {matrix::started_program_status, ""},
                  .also =
                      [](const Sandbox& s) {
                          const auto record = test_support::parse_record(
                              matrix::read_range(s.record_file(), 0, 1 << 20));
                          EXPECT_EQ(record.program, "data01.exe");
                          for (const std::string& fd : record.descriptors) {
                              EXPECT_FALSE(fd.starts_with("0 ") || fd.starts_with("1 ") ||
                                           fd.starts_with("2 "))
                                  << "handed on open: " << fd;
                          }
                      },
                  .program = "/bin/sh",
                  .arguments = {"-c",
                                "STAND_IN_RECORD=../records/record.txt; export STAND_IN_RECORD; "
                                "exec \"$0\" " +
                                    all_closed,
                                test_support::kaldover_program}};
    matrix::check_row(row);
}

class StarsWithOddHandles : public matrix::WindowRows {
  protected:
    // stars on a pseudo-terminal, run by a shell that first applies
    // `redirections`, in the sandbox with this server's display.
    std::unique_ptr<test_support::PtySession> start(const Sandbox& s,
                                                    const std::string& redirections) const {
        std::vector<std::string> argv = {"/usr/bin/env", "-i", "-C", s.work()};
        for (const std::string& entry : s.environment()) {
            argv.push_back(entry);
        }
        argv.insert(argv.end(), {"DISPLAY=" + server->display(), "/bin/sh", "-c",
                                 "exec \"$0\" " + redirections, stars_program});
        return std::make_unique<test_support::PtySession>(argv);
    }
};

// A closed standard handle must not have become the connection to the display:
// each of 0 to 2 is open, and none is a socket.
void expect_display_connection_above_standard_handles(pid_t pid) {
    for (const int fd : {0, 1, 2}) {
        std::error_code error;
        const std::string target =
            std::filesystem::read_symlink(
                "/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd), error)
                .string();
        EXPECT_FALSE(error) << "descriptor " << fd << " closed";
        EXPECT_FALSE(target.starts_with("socket:")) << "descriptor " << fd << " is " << target;
    }
}

// No keys on standard input: the window's keys count, so the run goes on
// until "q" is typed into the window.
TEST_F(StarsWithOddHandles, KeysFromTheWindowWhenStandardInputHasNone) {
    const struct {
        const char* name;
        std::string redirections;
    } cases[] = {
        {"standard input closed", input_closed},
        {"standard input /dev/null", "</dev/null"},
        {"all three closed", all_closed},
        {"/dev/null, output and errors closed", "</dev/null >&- 2>&-"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Sandbox s;
        const auto before = matrix::snapshot(s.root());
        const auto stars = start(s, c.redirections);
        const std::optional<std::string> window =
            stars_test::find_window(*server, stars->pid(), 15s);
        ASSERT_TRUE(window.has_value()) << "no window; output: " << stars->output();
        expect_display_connection_above_standard_handles(stars->pid());
        EXPECT_FALSE(stars->wait_exit(1s).has_value()) << "ended at once: " << stars->output();
        // A key typed before the window is mapped is lost on a loaded machine: "q"
        // is typed again until the run ends (a "q" after the end reaches nothing).
        std::optional<int> status;
        for (int tries = 0; tries < 10 && !status; ++tries) {
            (void)stars_test::shell_output("xdotool type --window " + *window + " q",
                                           server->environment(), 10s);
            status = stars->wait_exit(2s);
        }
        // A window gone before the key's release leaves q held down in the
        // server, which would end the next case's run at once.
        (void)stars_test::shell_output("xdotool keyup q", server->environment(), 10s);
        ASSERT_TRUE(status.has_value()) << "still running after q";
        EXPECT_EQ(*status, 0);
        EXPECT_TRUE(window_gone(*window));
        EXPECT_EQ(stars->output().find("in module"), std::string::npos) << stars->output();
        EXPECT_TRUE(matrix::snapshot(s.root()) == before) << "files changed or created";
    }
}

// Redirected input still gives the keys, on the console's terminal too: "q"
// in it ends the run without a key typed into the window.
TEST_F(StarsWithOddHandles, KeysFromRedirectedInput) {
    const struct {
        const char* name;
        std::string redirections;
    } cases[] = {
        {"a regular file", "< \"$HOME/keys.txt\""},
        {"a regular file, output and errors closed", "< \"$HOME/keys.txt\" >&- 2>&-"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Sandbox s;
        std::ofstream(s.root() + "/home/keys.txt") << "-+q";
        const auto stars = start(s, c.redirections);
        const std::optional<int> status = stars->wait_exit(15s);
        ASSERT_TRUE(status.has_value()) << "still running: " << stars->output();
        EXPECT_EQ(*status, 0);
        EXPECT_EQ(stars->output().find("in module"), std::string::npos) << stars->output();
    }
}

}  // namespace
