// The real doscmd: the DIR layout, redirection, unknown commands and command
// lines from standard input.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>

#include "child_process.hpp"
#include "end_to_end.hpp"
#include "temp_directory.hpp"

namespace {

using test_support::TempDirectory;

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start) + "<no CR LF>");
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

test_support::RunResult doscmd(const TempDirectory& dir, const std::string& argument_text,
                               std::optional<std::string> input = std::nullopt) {
    // Through a shell, so that the interpreter's messages on standard error are seen too.
    return test_support::run_program({.argv = {"/bin/sh", "-c", "exec \"$0\" \"$1\" 2>&1",
                                               test_support::doscmd_program, argument_text},
                                      .working_directory = dir.path(),
                                      .input = std::move(input)});
}

struct Listed {
    TempDirectory dir{"doscmd-e2e"};
    Listed() {
        dir.write("data01.exe", std::string(28, 'x'));
        dir.write("KALDOVER.SWP", "ab");
        dir.write("a long name.text", "");
        dir.write(".hidden", "");
        std::filesystem::create_directory(dir / "sub");
    }
};

TEST(DoscmdEndToEnd, DirWritesTheDosFiveLayoutAndListsItsOwnRedirectionTarget) {
    Listed l;
    const auto result = doscmd(l.dir, "/C dir  > temp.");
    EXPECT_EQ(result.output, "");
    ASSERT_TRUE(l.dir.has("temp")) << "created under the lower-case name";
    const std::vector<std::string> lines = lines_of(l.dir.read("temp"));
    ASSERT_EQ(lines.size(), 5U + 7U + 2U) << l.dir.read("temp");
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[1], " Volume in drive C has no label");
    EXPECT_TRUE(
        std::regex_match(lines[2], std::regex(" Volume Serial Number is [0-9A-F]{4}-[0-9A-F]{4}")))
        << lines[2];
    EXPECT_TRUE(std::regex_match(lines[3], std::regex(R"( Directory of C:\\TMP\\DOS[A-Z]*~\d+)")))
        << lines[3];
    EXPECT_EQ(lines[4], "");
    const std::string date_time = R"( \d\d-\d\d-\d\d  [ 1]\d:\d\d[ap])";
    const std::string want[] = {
        R"(\.            <DIR>    )", R"(\.\.           <DIR>    )", R"(ALONGN~1 TEX         0)",
        R"(DATA01   EXE        28)",  R"(KALDOVER SWP         2)",   R"(SUB          <DIR>    )",
        R"(TEMP                 0)",
    };
    for (std::size_t i = 0; i < std::size(want); ++i) {
        EXPECT_TRUE(std::regex_match(lines[5 + i], std::regex(want[i] + date_time)))
            << lines[5 + i];
    }
    EXPECT_TRUE(std::regex_match(lines[12], std::regex(R"( +7 file\(s\) +30 bytes)"))) << lines[12];
    EXPECT_TRUE(std::regex_match(lines[13], std::regex(R"( +\d+ bytes free)"))) << lines[13];
}

TEST(DoscmdEndToEnd, RedirectionWithAndWithoutBlanks) {
    Listed l;
    doscmd(l.dir, "/C dir>OUT.TXT");
    EXPECT_TRUE(l.dir.has("out.txt"));
    const std::string once = l.dir.read("out.txt");
    EXPECT_EQ(once.rfind("\r\n Volume in drive C has no label\r\n", 0), 0U);
    doscmd(l.dir, "/C dir >> out.txt");
    const std::string twice = l.dir.read("out.txt");
    EXPECT_EQ(twice.substr(0, once.size()), once);
    EXPECT_NE(twice.find(" Volume in drive C", once.size()), std::string::npos);
    const auto to_output = doscmd(l.dir, "/C dir data01");
    EXPECT_NE(to_output.output.find("DATA01   EXE        28"), std::string::npos);
    EXPECT_EQ(to_output.output.find("KALDOVER"), std::string::npos)
        << "only what the pattern names";
    EXPECT_NE(doscmd(l.dir, "/C dir nosuch.xyz").output.find("\r\nFile not found\r\n"),
              std::string::npos);
    EXPECT_NE(doscmd(l.dir, "/C dir sub").output.find(" Directory of C:\\TMP\\"),
              std::string::npos);
}

TEST(DoscmdEndToEnd, AnythingElseIsABadCommand) {
    Listed l;
    const auto result = doscmd(l.dir, "/C copy a b > copied.txt");
    EXPECT_EQ(result.output, "Bad command or file name\r\n");
    EXPECT_EQ(l.dir.read("copied.txt"), "") << "the redirection is made first, as DOS makes it";
    EXPECT_EQ(result.exit_status, 1);
}

// The exit status tells a script whether the command succeeded; the messages
// stay on standard error, the command's output on standard output.
TEST(DoscmdEndToEnd, TheExitStatusIsTheCommandsOutcome) {
    Listed l;
    struct Case {
        std::string argument_text;
        std::optional<std::string> input;
        int status;
        std::string errors;
    };
    const std::string bad_command = "Bad command or file name\r\n";
    const Case cases[] = {
        {"/C dir", std::nullopt, 0, ""},
        {"/C dir data01 > nul", std::nullopt, 0, ""},
        {"/C dir nosuch.xyz", std::nullopt, 1, ""},
        {"/C dir nosuch\\x", std::nullopt, 1, ""},
        {"/C nosuch", std::nullopt, 1, bad_command},
        {"/C dir > sub", std::nullopt, 1, "File creation error\r\n"},
        {"/C exit", std::nullopt, 0, ""},
        {"", "dir > nul\n\ndir\n", 0, ""},
        {"", "nosuch\ndir > nul\nexit\nnosuch\n", 1, bad_command},
        // Devices as batch files write them, with a colon.
        {"/C dir > NUL:", std::nullopt, 0, ""},
        {"", "dir > nul:\r\ndir > con:\r\n", 0, ""},
        {"", "dir > nul:\r\ndir data01 > lpt1:\r\n", 1, "File creation error\r\n"},
        {"/C dir > clock$", std::nullopt, 1, "File creation error\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument_text + (c.input ? " < " + *c.input : ""));
        const auto result =
            test_support::run_program({.argv = {test_support::doscmd_program, c.argument_text},
                                       .working_directory = l.dir.path(),
                                       .input = c.input,
                                       .capture_errors = true});
        EXPECT_EQ(result.exit_status, c.status);
        EXPECT_EQ(result.errors, c.errors);
    }
}

TEST(DoscmdEndToEnd, WithoutArgumentTextReadsCommandLinesUntilExit) {
    Listed l;
    const auto until_exit = doscmd(l.dir, "", "dir > one.txt\nfoo\r\nexit\ndir > two.txt\n");
    EXPECT_EQ(until_exit.output, "Bad command or file name\r\n");
    EXPECT_EQ(until_exit.exit_status, 1) << "foo failed";
    EXPECT_TRUE(l.dir.has("one.txt"));
    EXPECT_FALSE(l.dir.has("two.txt"));
    const auto until_end = doscmd(l.dir, "", "dir > three.txt");
    EXPECT_EQ(until_end.exit_status, 0);
    EXPECT_TRUE(l.dir.has("three.txt")) << "a last line without a line end counts";
}

TEST(DoscmdEndToEnd, ARedirectionTargetIsADosPathWithEitherSeparator) {
    // "k-XXXXXX" is an 8.3 name of its own, so "/tmp/k-XXXXXX" is a DOS path too.
    TempDirectory dir("k");
    const auto once = doscmd(dir, "/C dir > " + dir.path() + "/Out.Txt");
    EXPECT_EQ(once.output, "");
    ASSERT_TRUE(dir.has("out.txt"));
    const std::string listing = dir.read("out.txt");
    EXPECT_EQ(listing.rfind("\r\n Volume in drive C has no label\r\n", 0), 0U) << listing;
    std::string mixed = "C:" + dir.path() + "\\OUT.TXT";
    mixed[mixed.find('/', 3)] = '\\';
    doscmd(dir, "/C dir >>" + mixed);
    EXPECT_GT(dir.read("out.txt").size(), listing.size()) << mixed;
    EXPECT_EQ(dir.entries(), std::set<std::string>{"out.txt"});
}

// A file size limit makes every write past it fail (EFBIG), as a full disk does.
test_support::RunResult doscmd_with_file_size_limit(const TempDirectory& dir,
                                                    const std::string& argument_text,
                                                    std::optional<std::string> input = {}) {
    return test_support::run_program(
        {.argv = {"/usr/bin/prlimit", "--fsize=100", "/bin/sh", "-c", "exec \"$0\" \"$1\" 2>&1",
                  test_support::doscmd_program, argument_text},
         .working_directory = dir.path(),
         .input = std::move(input)});
}

TEST(DoscmdEndToEnd, AWriteThatFailsLeavesTheRedirectionFileAsFoundAndEndsTheRun) {
    Listed l;
    l.dir.write("old.txt", "kept\r\n");
    struct Case {
        std::string command;
        std::string want;  // old.txt afterwards
    };
    for (const Case& c : {Case{"dir >> old.txt", "kept\r\n"}, Case{"dir > old.txt", ""}}) {
        const auto result = doscmd_with_file_size_limit(l.dir, "/C " + c.command);
        EXPECT_EQ(result.exit_status, 1) << c.command;
        EXPECT_EQ(result.output, "Insufficient disk space\r\n") << c.command;
        EXPECT_EQ(l.dir.read("old.txt"), c.want) << c.command;
    }
    const auto from_input =
        doscmd_with_file_size_limit(l.dir, "", "dir > one.txt\ndir > two.txt\n");
    EXPECT_EQ(from_input.exit_status, 1);
    EXPECT_EQ(l.dir.read("one.txt"), "");
    EXPECT_FALSE(l.dir.has("two.txt")) << "the run ended at the failure";
}

// Standard output, also as CON, is the console: text that cannot be written
// there is lost, without a message, and the run goes on as usual.
TEST(DoscmdEndToEnd, AWriteThatFailsOnStandardOutputIsLost) {
    Listed l;
    for (const char* command : {"/C dir", "/C dir > con"}) {
        const auto result =
            test_support::run_program({.argv = {test_support::doscmd_program, command},
                                       .working_directory = l.dir.path(),
                                       .output = test_support::OutputTo::dev_full,
                                       .capture_errors = true});
        EXPECT_EQ(result.exit_status, 0) << command;
        EXPECT_EQ(result.errors, "") << command;
    }
    // The answers to the options are all that was asked for: their loss is a failure.
    const auto help = test_support::run_program({.argv = {test_support::doscmd_program, "--help"},
                                                 .output = test_support::OutputTo::dev_full});
    EXPECT_EQ(help.exit_status, 1);
}

// The help of the interpreter and of DIR, and the version: on standard output,
// exit status 0. A DOS switch is answered in CR LF lines, an option of Linux
// programs in LF lines.
TEST(DoscmdEndToEnd, HelpAndVersionOnStandardOutput) {
    TempDirectory dir("doscmd-help");
    struct Case {
        std::string argument_text;
        std::string start;  // of the output
        bool dos_lines;
    };
    const Case cases[] = {
        {"/?", "doscmd, the command interpreter that kaldover runs.\r\n", true},
        {"  /?  ", "doscmd, the command interpreter that kaldover runs.\r\n", true},
        {"--help", "doscmd, the command interpreter that kaldover runs.\n", false},
        {"--version", std::string("doscmd ") + PROJECT_VERSION + "\n", false},
        {"/C dir /?", "Lists the entries of a directory", true},
        {"/C DIR *.EXE/?", "Lists the entries of a directory", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument_text);
        const auto result =
            test_support::run_program({.argv = {test_support::doscmd_program, c.argument_text},
                                       .working_directory = dir.path(),
                                       .capture_errors = true});
        EXPECT_EQ(result.exit_status, 0);
        EXPECT_EQ(result.errors, "");
        EXPECT_EQ(result.output.rfind(c.start, 0), 0U) << result.output;
        std::size_t bare_line_feeds = 0;
        for (std::size_t at = result.output.find('\n'); at != std::string::npos;
             at = result.output.find('\n', at + 1)) {
            bare_line_feeds += at == 0 || result.output[at - 1] != '\r' ? 1 : 0;
        }
        const auto line_feeds =
            static_cast<std::size_t>(std::count(result.output.begin(), result.output.end(), '\n'));
        EXPECT_EQ(bare_line_feeds, c.dos_lines ? 0U : line_feeds);
    }
    EXPECT_EQ(dir.entries(), std::set<std::string>{}) << "nothing is listed or created";
    // DIR's help is its output: a redirection takes it.
    const auto redirected = doscmd(dir, "/C dir /? > help.txt");
    EXPECT_EQ(redirected.output, "");
    EXPECT_EQ(dir.read("help.txt").rfind("Lists the entries of a directory", 0), 0U);
}

TEST(DoscmdEndToEnd, TheRootHasNoDotEntries) {
    const auto result = test_support::run_program(
        {.argv = {test_support::doscmd_program, "/C dir"}, .working_directory = "/"});
    const std::vector<std::string> lines = lines_of(result.output);
    ASSERT_GE(lines.size(), 6U);
    EXPECT_EQ(lines[3], " Directory of C:\\");
    EXPECT_NE(lines[5].rfind('.', 0), 0U) << lines[5];
}

}  // namespace
