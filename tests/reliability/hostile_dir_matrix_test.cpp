// The fault matrix of the interpreter's input and DIR: a command line of 200 MB
// on standard input, DIR where no thread can be started, a current directory
// with a long name below a directory that may be searched but not read, a
// directory that may be read but not searched, and files whose sizes take more
// than ten digits. Every row also checks that no
// process is left running in the sandbox.
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>
#include <string>
#include <vector>

#include "fault_matrix.hpp"

namespace {

using matrix::Row;
using matrix::Sandbox;
using matrix::started;

const std::string code_1004("\xEC\x03", 2);

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = std::min(text.find("\r\n", at), text.size());
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

// The 8.3 names a listing shows, in its order.
std::vector<std::string> listed_names(const std::string& listing) {
    const auto trimmed = [](const std::string& field) {
        return field.substr(0, field.find_last_not_of(' ') + 1);
    };
    std::vector<std::string> names;
    const std::vector<std::string> lines = lines_of(listing);
    for (std::size_t i = 5; i < lines.size() && !lines[i].empty() && lines[i][0] != ' '; ++i) {
        const std::string extension = trimmed(lines[i].substr(9, 3));
        names.push_back(trimmed(lines[i].substr(0, 8)) +
                        (extension.empty() ? "" : "." + extension));
    }
    return names;
}

// The most memory the interpreter may hold for any input. The sanitizers' own
// shadow memory and quarantine come to some 14 MB.
constexpr long memory_bound_kib = (SANITIZED ? 32L : 16L) * 1024;

// "dir > list.txt", blanks up to column 126, "a" in column 127 and "b" in 128,
// then 200 MB of "c": with exactly 127 characters kept DIR lists A.TXT alone
// (not AB.TXT, as 128 would; not everything, as 126 would). The next line is
// read as a line of its own.
TEST(FaultMatrix, CommandLineOfTwoHundredMegabytesOnStandardInput) {
    std::string kept = "dir > list.txt";
    kept.resize(126, ' ');
    const std::string input = "{ printf '" + kept +
                              "ab'; head -c 200000000 /dev/zero | tr '\\0' c; "
                              "printf '\\r\\ndir ab > next.txt\\r\\n'; }";
    matrix::check_rows({
        {.name = "a 200 MB line: its first 127 characters run, the rest is dropped, the next "
                 "line runs; peak memory within the bound",
         .prepare =
             [](Sandbox& s) {
                 s.write("a.txt", "");
                 s.write("ab.txt", "");
             },
         .want = {0, ""},
         .created = {"list.txt", "next.txt"},
         .also =
             [](const Sandbox& s) {
                 EXPECT_EQ(listed_names(s.read("list.txt")), std::vector<std::string>{"A.TXT"});
                 EXPECT_EQ(listed_names(s.read("next.txt")), std::vector<std::string>{"AB.TXT"});
                 std::ifstream report(s.root() + "/records/peak.txt");
                 long peak_kib = 0;
                 ASSERT_TRUE(report >> peak_kib) << "no peak memory figure";
                 std::cout << "[ memory   ] doscmd peak: " << peak_kib << " KiB\n";
                 EXPECT_LT(peak_kib, memory_bound_kib);
             },
         .program = "/bin/sh",
         .arguments = {"-c", input + " | \"$0\" ../records/peak.txt \"$1\"", PEAK_MEMORY,
                       test_support::doscmd_program}},
    });
}

// RLIMIT_NPROC 1 for the unprivileged user, set by prlimit after the switch to
// that user (so that no exec is refused): the interpreter is its one process,
// and no thread of it can start. In 5,000 entries DIR would examine them with
// two threads or more (given two processors).
TEST(FaultMatrix, DirWhereNoThreadCanBeStarted) {
    if (const std::string why = matrix::why_no_unprivileged_user(); !why.empty()) {
        GTEST_SKIP() << why;
    }
    constexpr int files = 5'000;
    matrix::check_rows({
        {.name = "5,000 entries under a limit of one process: DIR examines them itself",
         .prepare =
             [](Sandbox& s) {
                 for (int i = 0; i < files; ++i) {
                     s.write("f" + std::to_string(i) + ".dat", "");
                 }
                 s.reachable_copy(test_support::doscmd_program);
                 s.give_work_to_unprivileged_user();
             },
         .want = {0, ""},
         .created = {"list.txt"},
         .unprivileged = true,
         // The leak check at the end stops the threads with a helper of its own,
         // which the limit refuses as well.
         .environment = {"ASAN_OPTIONS=detect_leaks=0"},
         .also =
             [](const Sandbox& s) {
                 const std::string listing = s.read("list.txt");
                 EXPECT_EQ(listed_names(listing).size(), files + 5U)
                     << "the files, data01/02, list.txt, . and ..";
                 EXPECT_NE(listing.find("\r\n     5005 file(s) "), std::string::npos)
                     << listing.substr(listing.size() - std::min<std::size_t>(listing.size(), 200));
             },
         .program = "/usr/bin/prlimit",
         .arguments = {"--nproc=1", "../tools/doscmd", "/C dir > list.txt"}},
    });
}

// A home directory as many systems make them: another user's (root's here),
// mode 0711, so that its entries can be reached but not listed. Below it the
// user's project directory, whose long name needs an alias; the programs run
// in it.
const std::string project = "private/A Long Project Name";

void prepare_project(Sandbox& s) {
    std::filesystem::create_directories(s.at(project));
    s.mode("private", 0711);
    s.write(project + "/KALDOVER.SWP", code_1004);
    s.install(test_support::stand_in_program, project + "/data01.exe");
    s.install(test_support::stand_in_program, project + "/data02.exe");
    (void)::chown(s.at(project).c_str(), matrix::unprivileged_id, matrix::unprivileged_id);
    for (const auto& entry : std::filesystem::directory_iterator(s.at(project))) {
        (void)::chown(entry.path().c_str(), matrix::unprivileged_id, matrix::unprivileged_id);
    }
    s.reachable_copy(test_support::kaldover_program);
}

std::vector<std::string> in_project(const std::string& command) {
    return {"-c", "cd '" + project + "' && exec ../../../tools/" + command};
}

TEST(FaultMatrix, LongNamedDirectoryBelowOneThatCannotBeListed) {
    if (const std::string why = matrix::why_no_unprivileged_user(); !why.empty()) {
        GTEST_SKIP() << why;
    }
    matrix::check_rows({
        {.name = "kaldover there, code 1004: the directory takes its first alias, data02.exe "
                 "starts there",
         .prepare = prepare_project,
         .want = started("data02.exe"),
         .unprivileged = true,
         .program = "/bin/sh",
         .arguments = in_project("kaldover")},
        {.name = "DIR there: the heading names the directory by its first alias",
         .prepare = prepare_project,
         .want = {0, ""},
         .created = {project + "/list.txt"},
         .unprivileged = true,
         .also =
             [](const Sandbox& s) {
                 const std::string listing = s.read(project + "/list.txt");
                 const std::vector<std::string> lines = lines_of(listing);
                 ASSERT_GE(lines.size(), 5U) << listing;
                 EXPECT_TRUE(std::regex_match(
                     lines[3],
                     std::regex(R"( Directory of C:\\TMP\\[^\\]+\\WORK\\PRIVATE\\ALONGP~1)")))
                     << lines[3];
                 EXPECT_EQ(listed_names(listing),
                           (std::vector<std::string>{".", "..", "DATA01.EXE", "DATA02.EXE",
                                                     "KALDOVER.SWP", "LIST.TXT"}));
             },
         .program = "/bin/sh",
         .arguments = in_project("doscmd '/C dir > list.txt'")},
    });
}

// Mode 0644: the names of the entries can be read, but nothing about them (not
// even "." and "..") can be examined. DIR invents nothing: it refuses the
// directory as one that cannot be read, and nothing is written into it.
void prepare_unsearchable(Sandbox& s) {
    std::filesystem::create_directory(s.at("d"));
    s.write("d/notes.txt", "the user's notes\r\n");
    std::filesystem::create_directory(s.at("d/sub"));
    s.give_work_to_unprivileged_user();
    (void)::lchown(s.at("d/notes.txt").c_str(), matrix::unprivileged_id, matrix::unprivileged_id);
    s.mode("d", 0644);
}

TEST(FaultMatrix, DirectoryThatCanBeReadButNotSearched) {
    if (const std::string why = matrix::why_no_unprivileged_user(); !why.empty()) {
        GTEST_SKIP() << why;
    }
    std::vector<Row> rows;
    for (const char* command : {"dir d", "dir d\\*.*", "dir d\\notes.txt", "dir D\\"}) {
        rows.push_back({.name = std::string(command) + ": Invalid directory, exit 1",
                        .prepare = prepare_unsearchable,
                        .want = {1, "Invalid directory\r\n"},
                        .unprivileged = true,
                        .program = test_support::doscmd_program,
                        .arguments = {std::string("/C ") + command}});
    }
    rows.push_back(
        {.name = "dir d > list.txt: the message goes where the listing would",
         .prepare = prepare_unsearchable,
         .want = {1, ""},
         .created = {"list.txt"},
         .unprivileged = true,
         .also = [](const Sandbox& s) { EXPECT_EQ(s.read("list.txt"), "Invalid directory\r\n"); },
         .program = test_support::doscmd_program,
         .arguments = {"/C dir d > list.txt"}});
    matrix::check_rows(rows);
}

// Sparse files: 100 GiB (12 digits) and 1 TiB (13) cost no disk.
constexpr std::uintmax_t gib_100 = std::uintmax_t{100} << 30;
constexpr std::uintmax_t tib_1 = std::uintmax_t{1} << 40;

void write_huge_files(Sandbox& s) {
    s.write("big.dat", "");
    s.write("huge", "");
    std::filesystem::resize_file(s.at("big.dat"), gib_100);
    std::filesystem::resize_file(s.at("huge"), tib_1);
}

TEST(FaultMatrix, FilesOfMoreThanTenDigitsOfBytes) {
    matrix::check_rows({
        {.name = "DIR: each size widens its column and keeps the blank before the date; the "
                 "summary keeps the blank after \"file(s)\"",
         .prepare = write_huge_files,
         .want = {0, ""},
         .created = {"list.txt"},
         .also =
             [](const Sandbox& s) {
                 const std::vector<std::string> lines = lines_of(s.read("list.txt"));
                 ASSERT_EQ(lines.size(), 5U + 7U + 2U);
                 const std::string date_time = R"( \d\d-\d\d-\d\d  [ 1]\d:\d\d[ap])";
                 EXPECT_TRUE(std::regex_match(
                     lines[7], std::regex("BIG      DAT" + std::to_string(gib_100) + date_time)))
                     << lines[7];
                 EXPECT_TRUE(std::regex_match(
                     lines[10], std::regex("HUGE        " + std::to_string(tib_1) + date_time)))
                     << lines[10];
                 const std::uintmax_t total =
                     gib_100 + tib_1 + 2 * std::filesystem::file_size(s.at("data01.exe"));
                 EXPECT_EQ(lines[12], "        7 file(s) " + std::to_string(total) + " bytes");
             },
         .program = test_support::doscmd_program,
         .arguments = {"/C dir > list.txt"}},
        {.name = "kaldover beside them, code 1004: data02.exe",
         .prepare =
             [](Sandbox& s) {
                 write_huge_files(s);
                 s.write("KALDOVER.SWP", code_1004);
             },
         .want = started("data02.exe")},
    });
}

}  // namespace
