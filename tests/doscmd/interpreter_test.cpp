// The interpreter's flow over an in-memory host: which command a line runs,
// where its output goes, what a target that cannot be opened or a write that
// fails does to the run and its exit status, command lines from standard input,
// and DIR's answers for each kind of pattern.
#include "doscmd/interpreter.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <string>
#include <vector>

#include "doscmd/help_text.hpp"
#include "fake_command_host.hpp"

namespace {

using common::dos::WriteFault;
using test_support::FakeCommandHost;
using test_support::FakeDirectory;
using test_support::FakeDirectoryHost;
using Files = std::map<std::string, std::string>;
using Journal = std::vector<std::string>;

constexpr std::int64_t june_morning = 1717232700;  // 2024-06-01 09:05
constexpr std::int64_t last_noon = 946641600;      // 1999-12-31 12:00

std::string heading(const std::string& directory) {
    return "\r\n Volume in drive C has no label\r\n Volume Serial Number is 1A2B-3C4D\r\n"
           " Directory of " +
           directory + "\r\n\r\n";
}

const std::string dot_lines =
    ".            <DIR>     06-01-24   9:05a\r\n"
    "..           <DIR>     06-01-24   9:05a\r\n";
const std::string bytes_free_line = "                   987654321 bytes free\r\n";

// DIR of C:\WORK: entries in name order, the hidden one and the one gone left out.
const std::string work_listing = heading("C:\\WORK") + dot_lines +
                                 "ALONGN~1 TEX         0 06-01-24   9:05a\r\n"
                                 "DATA01   EXE        28 06-01-24   9:05a\r\n"
                                 "KALDOVER SWP         2 12-31-99  12:00p\r\n"
                                 "SUB          <DIR>     06-01-24   9:05a\r\n"
                                 "        6 file(s)         30 bytes\r\n" +
                                 bytes_free_line;

// C:\WORK (the current directory), C:\WORK\SUB, the root, a directory whose
// entries cannot be read, and one whose names can be read but whose entries
// cannot be examined (it may be read but not searched).
FakeDirectoryHost work_directories() {
    FakeDirectoryHost host;
    host.dos_paths = {{".", "/work"},
                      {"sub", "/work/sub"},
                      {"\\", "/"},
                      {"locked", "/locked"},
                      {"unsearchable", "/unsearchable"},
                      {"unsearchable\\", "/unsearchable"},
                      {"nosuch", "/nosuch"}};
    FakeDirectory work{"WORK", {}, {true, true, 0, june_morning}};
    work.entries = {
        {"sub", {true, true, 0, june_morning}},
        {"data01.exe", {true, false, 28, june_morning}},
        {".hidden", {true, false, 5, june_morning}},
        {"KALDOVER.SWP", {true, false, 2, last_noon}},
        {"a long name.text", {true, false, 0, june_morning}},
        {"gone.txt", {false, false, 7, june_morning}},
    };
    host.directories["/work"] = work;
    host.directories["/work/sub"] = FakeDirectory{"WORK\\SUB", {}, {true, true, 0, june_morning}};
    host.directories["/"] = FakeDirectory{"", {{"tmp", {true, true, 0, june_morning}}}};
    host.directories["/locked"] = FakeDirectory{"LOCKED", {}, {}, false};
    host.directories["/unsearchable"] =
        FakeDirectory{"UNSEARCH", {{"data.txt", {}}, {"sub", {}}}, {}, true};
    return host;
}

// The exit status is the command's: 1 for a bad command, a redirection file
// that cannot be made, and a DIR that found nothing (DoscmdDir below).
TEST(DoscmdInterpreter, RunsDirAndExitAndCallsAnythingElseABadCommand) {
    struct Case {
        std::string line;
        std::string output;
        std::string error;
        Journal journal;
        Files files;
        int status = 0;
    };
    const Files found{{"OUT.TXT", "old\r\n"}};
    const std::string bad_command = "Bad command or file name\r\n";
    const Case cases[] = {
        {"dir", work_listing, "", {}, found},
        {"DiR > out.txt", "", "", {"open OUT.TXT >"}, {{"OUT.TXT", work_listing}}},
        {"dir>>out.txt", "", "", {"open OUT.TXT >>"}, {{"OUT.TXT", "old\r\n" + work_listing}}},
        {"dir > nul", "", "", {"open NUL >"}, found},
        {"dir > con", work_listing, "", {"open CON >"}, found},
        {"exit", "", "", {}, found},
        {"", "", "", {}, found},
        {"> out.txt", "", "", {"open OUT.TXT >"}, {{"OUT.TXT", ""}}},
        {"foo", "", bad_command, {}, found, 1},
        // The redirection is made first, as DOS makes it.
        {"copy a b > new.txt",
         "",
         bad_command,
         {"open NEW.TXT >"},
         {{"NEW.TXT", ""}, *found.begin()},
         1},
        {"dir > locked.txt", "", "File creation error\r\n", {"open LOCKED.TXT >"}, found, 1},
        {"foo > locked.txt", "", "File creation error\r\n", {"open LOCKED.TXT >"}, found, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        FakeCommandHost host;
        FakeDirectoryHost directories = work_directories();
        host.files = found;
        host.refused = {"LOCKED.TXT"};
        EXPECT_EQ(doscmd::run_interpreter("/C " + c.line, host, directories), c.status);
        EXPECT_EQ(host.output.text, c.output);
        EXPECT_EQ(host.error.text, c.error);
        EXPECT_EQ(host.journal, c.journal);
        EXPECT_EQ(host.files, c.files);
    }
}

TEST(DoscmdInterpreter, AWriteThatFailsIntoTheFileUndoesItsWritesAndEndsTheRunWithOne) {
    struct Case {
        WriteFault fault;
        std::string line;
        std::string error;
        std::string file;  // OUT.TXT afterwards
    };
    const Case cases[] = {
        {WriteFault::disk_full, "dir > out.txt", "Insufficient disk space\r\n", ""},
        {WriteFault::disk_full, "dir >> out.txt", "Insufficient disk space\r\n", "old\r\n"},
        {WriteFault::device, "dir >> out.txt", "Write fault error writing drive C\r\n", "old\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        FakeDirectoryHost directories = work_directories();
        for (const bool from_input : {false, true}) {
            FakeCommandHost host(from_input ? c.line + "\ndir > two.txt\n" : "");
            host.files = {{"OUT.TXT", "old\r\n"}};
            host.file_fault = c.fault;
            EXPECT_EQ(doscmd::run_interpreter(from_input ? "" : "/C " + c.line, host, directories),
                      1);
            EXPECT_EQ(host.error.text, c.error);
            EXPECT_EQ(host.files, (Files{{"OUT.TXT", c.file}}));
            EXPECT_EQ(host.journal.back(), "undo OUT.TXT") << "and no further line was run";
        }
    }
}

// Memory that cannot be had ends the command, never the process: whatever of
// its output went into its file is undone, as after a failed write, and the
// run ends with DOS's code for insufficient memory, so that the launcher does
// not take the file for a listing. On the console what was written stays.
TEST(DoscmdInterpreter, MemoryThatRunsOutEndsTheRunWithInsufficientMemory) {
    struct Case {
        std::string line;
        int at_volume;     // the volume question at which memory runs out
        std::string file;  // OUT.TXT afterwards
        std::string output;
    };
    const std::string partial = heading("C:\\WORK") + dot_lines +
                                "ALONGN~1 TEX         0 06-01-24   9:05a\r\n"
                                "DATA01   EXE        28 06-01-24   9:05a\r\n"
                                "KALDOVER SWP         2 12-31-99  12:00p\r\n"
                                "SUB          <DIR>     06-01-24   9:05a\r\n";
    const Case cases[] = {
        {"dir > out.txt", 1, "", ""},
        {"dir > out.txt", 2, "", ""},
        {"dir >> out.txt", 2, "old\r\n", ""},
        {"dir", 2, "old\r\n", partial},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line + " at volume question " + std::to_string(c.at_volume));
        for (const bool from_input : {false, true}) {
            FakeDirectoryHost directories = work_directories();
            directories.directories["/work"].out_of_memory_at_volume = c.at_volume;
            FakeCommandHost host(from_input ? c.line + "\ndir > two.txt\n" : "");
            host.files = {{"OUT.TXT", "old\r\n"}};
            EXPECT_EQ(doscmd::run_interpreter(from_input ? "" : "/C " + c.line, host, directories),
                      doscmd::out_of_memory_status);
            EXPECT_EQ(doscmd::out_of_memory_status, 8);
            EXPECT_EQ(host.error.text, "Insufficient memory\r\n");
            EXPECT_EQ(host.files, (Files{{"OUT.TXT", c.file}})) << "and no further line was run";
            EXPECT_EQ(host.output.text, c.output);
        }
    }
}

// Standard output, also as CON, is the console: what cannot be written there
// is lost, without a message, and the run goes on as if it had been written.
TEST(DoscmdInterpreter, AWriteThatFailsOnStandardOutputIsLost) {
    for (const std::string line : {"dir", "dir > con"}) {
        SCOPED_TRACE(line);
        FakeDirectoryHost directories = work_directories();
        FakeCommandHost alone;
        alone.output.fault = WriteFault::device;
        EXPECT_EQ(doscmd::run_interpreter("/C " + line, alone, directories), 0);
        EXPECT_EQ(alone.error.text, "");
        FakeCommandHost from_input(line + "\ndir > one.txt\n");
        from_input.output.fault = WriteFault::device;
        EXPECT_EQ(doscmd::run_interpreter("", from_input, directories), 0);
        EXPECT_EQ(from_input.files, (Files{{"ONE.TXT", work_listing}}));
        EXPECT_EQ(from_input.journal.front(), line == "dir" ? "open ONE.TXT >" : "open CON >")
            << "nothing undone";
    }
}

// The exit status is 1 when any command line failed.
TEST(DoscmdInterpreter, WithoutACommandLineReadsLinesUntilExitWithAPromptOnlyOnATerminal) {
    struct Case {
        const char* why;
        std::string input;
        bool terminal;
        int status;
        std::optional<std::string> current;
        std::string output;
        Journal journal;
    };
    const std::string lines = "dir > one.txt\nfoo\r\nexit\ndir > two.txt\n";
    const Case cases[] = {
        {"until EXIT, after a bad command", lines, false, 1, "WORK", "", {"open ONE.TXT >"}},
        {"a prompt before each line",
         lines,
         true,
         1,
         "WORK",
         "C:\\WORK>C:\\WORK>C:\\WORK>",
         {"open ONE.TXT >"}},
        {"until the end, a last line without LF too",
         "foo\ndir > three.txt",
         false,
         1,
         "WORK",
         "",
         {"open THREE.TXT >"}},
        {"blank lines only", "\n  \n", false, 0, "WORK", "", {}},
        {"no input", "", true, 0, "WORK", "C:\\WORK>", {}},
        {"a current directory that cannot be told", "", true, 0, std::nullopt, "C:\\>", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        FakeCommandHost host(c.input);
        FakeDirectoryHost directories = work_directories();
        host.terminal = c.terminal;
        host.current = c.current;
        EXPECT_EQ(doscmd::run_interpreter("", host, directories), c.status);
        EXPECT_EQ(host.output.text, c.output);
        EXPECT_EQ(host.journal, c.journal);
    }
}

// A DOS date stamp holds the years 1980 to 2107: a time before or after them,
// however far (the first and last second a file system can hold), shows as
// the first or the last minute of that range.
TEST(DoscmdDir, TimesOutsideTheDatesOfDosStampsShowTheNearestEndOfThem) {
    constexpr std::int64_t first_minute = 315532800;  // 1980-01-01 00:00
    constexpr std::int64_t last_minute = 4354819140;  // 2107-12-31 23:59
    const std::pair<std::int64_t, std::string> cases[] = {
        {std::numeric_limits<std::int64_t>::min(), "01-01-80  12:00a"},
        {-100000000000, "01-01-80  12:00a"},  // in the year -1199
        {-1000000000, "01-01-80  12:00a"},    // 1938
        {first_minute - 1, "01-01-80  12:00a"},
        {first_minute, "01-01-80  12:00a"},
        {first_minute + 60, "01-01-80  12:01a"},
        {last_minute, "12-31-07  11:59p"},
        {last_minute + 60, "12-31-07  11:59p"},  // 2108
        {7258118400, "12-31-07  11:59p"},        // 2200
        {std::numeric_limits<std::int64_t>::max(), "12-31-07  11:59p"},
    };
    for (const auto& [modified_s, want] : cases) {
        SCOPED_TRACE(modified_s);
        FakeDirectoryHost directories;
        directories.dos_paths = {{".", "/work"}};
        directories.directories["/work"] =
            FakeDirectory{"WORK", {{"file", {true, false, 0, modified_s}}}, {true, true, 0, 0}};
        FakeCommandHost host;
        EXPECT_EQ(doscmd::run_command_line("dir", host, directories),
                  doscmd::LineOutcome::succeeded);
        EXPECT_NE(host.output.text.find("\r\nFILE                 0 " + want + "\r\n"),
                  std::string::npos)
            << host.output.text;
    }
}

// Saying why not is a failure of the command.
TEST(DoscmdDir, ListsWhatThePatternNamesOrSaysWhyNot) {
    struct Case {
        std::string line;
        std::string output;
        doscmd::LineOutcome outcome = doscmd::LineOutcome::succeeded;
    };
    constexpr doscmd::LineOutcome failed = doscmd::LineOutcome::failed;
    const Case cases[] = {
        {"dir *.exe", heading("C:\\WORK") +
                          "DATA01   EXE        28 06-01-24   9:05a\r\n"
                          "        1 file(s)         28 bytes\r\n" +
                          bytes_free_line},
        {"dir data01", heading("C:\\WORK") +
                           "DATA01   EXE        28 06-01-24   9:05a\r\n"
                           "        1 file(s)         28 bytes\r\n" +
                           bytes_free_line},
        {"dir sub", heading("C:\\WORK\\SUB") + dot_lines +
                        "        2 file(s)          0 bytes\r\n" + bytes_free_line},
        {"dir \\", heading("C:\\") +
                       "TMP          <DIR>     06-01-24   9:05a\r\n"
                       "        1 file(s)          0 bytes\r\n" +
                       bytes_free_line},
        {"dir nosuch.xyz", heading("C:\\WORK") + "File not found\r\n", failed},
        {"dir gone.txt", heading("C:\\WORK") + "File not found\r\n", failed},
        {"dir nosuch\\x", "Path not found\r\n", failed},
        {"dir locked", "Invalid directory\r\n", failed},
        // Names alone are no listing: nothing is invented for what cannot be examined.
        {"dir unsearchable", "Invalid directory\r\n", failed},
        {"dir unsearchable\\*.txt", "Invalid directory\r\n", failed},
        {"dir/w", "Invalid switch - /w\r\n", failed},
        {"dir a /p", "Invalid switch - /p\r\n", failed},
        {"dir a b", "Too many parameters - b\r\n", failed},
        // "/?" anywhere asks for DIR's help, before the other arguments are looked at.
        {"dir /?", doscmd::dir_help_text()},
        {"dir nosuch\\x /w/?", doscmd::dir_help_text()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        FakeCommandHost host;
        FakeDirectoryHost directories = work_directories();
        EXPECT_EQ(doscmd::run_command_line(c.line, host, directories), c.outcome);
        EXPECT_EQ(host.output.text, c.output);
        EXPECT_EQ(host.error.text, "");
    }
}

}  // namespace
