// The fault matrix of a hostile launcher directory: a listing that is not the
// directory's own file (a link to a foreign listing or to a device, a FIFO), a
// stale read-only listing, and a program whose load fails after the release
// while standard output is a closed pipe. Each row runs the real kaldover, checks
// that nothing of the user's changed, and that no process it started is left in
// the working directory.
#include <signal.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "fault_matrix.hpp"

namespace {

using matrix::code_1004;

using matrix::fatal;
using matrix::Outcome;
using matrix::Row;
using matrix::Sandbox;
using test_support::OutputTo;

// An interpreter that leaves the directory as it is: whatever lies at "temp"
// is what the launcher meets.
const std::string no_listing = "COMSPEC={tools}/interpreter";
void no_listing_interpreter(Sandbox& s) {
    s.script("interpreter", "exit 0\n");
}

// The listing is read to choose the program, so only the directory's own
// regular file is read. A link is never followed: its target may be a foreign
// listing that names a state file this directory lacks (an empty kaldover.swp
// would be created and data01.exe started), or a device that never ends (the
// scan would spin for ever on /dev/zero). Nothing is deleted or created.
TEST(FaultMatrix, ListingThatIsNotTheDirectorysOwnFile) {
    matrix::check_rows({
        {.name = "a link to a foreign listing naming KALDOVER.SWP: DIR refuses to write "
                 "through it, the launcher refuses to read through it (75)",
         .prepare =
             [](Sandbox& s) {
                 const std::string foreign = s.root() + "/home/listing";
                 std::ofstream(foreign, std::ios::binary)
                     << matrix::listing_of({{"KALDOVER", "SWP"}});
                 std::filesystem::create_symlink(foreign, s.at("temp"));
             },
         .want = fatal("Path/File access error", "temp: Is a symbolic link",
                       "File creation error\r\n")},
        {.name = "a link to /dev/zero: refused at once (75), no endless scan",
         .prepare = [](Sandbox& s) { std::filesystem::create_symlink("/dev/zero", s.at("temp")); },
         .want = fatal("Path/File access error", "temp: Is a symbolic link",
                       "File creation error\r\n")},
        // With no writer a FIFO reads as empty, and a writer could feed it
        // anything: it is no listing either way.
        {.name = "a FIFO left by an interpreter that writes nothing: 75",
         .prepare =
             [](Sandbox& s) {
                 no_listing_interpreter(s);
                 ASSERT_EQ(::mkfifo(s.at("temp").c_str(), 0644), 0);
             },
         .want = fatal("Path/File access error", "temp: Is a FIFO"),
         .environment = {no_listing}},
    });
}

// A read-only file (no write permission for its owner) may not be deleted, by
// root either: the delete of a stale read-only listing is refused (75), it
// stays, and nothing starts (its stale content, which lacks the state file,
// would start data01.exe although the state file says 1004).
TEST(FaultMatrix, StaleReadOnlyListing) {
    const std::string stale = matrix::listing_of({{"DATA01", "EXE"}, {"DATA02", "EXE"}});
    const auto stale_listing = [stale](Sandbox& s) {
        s.write("KALDOVER.SWP", code_1004);
        s.write("temp", stale);
        s.mode("temp", 0444);
    };
    const std::string read_only = "temp: Read-only file (no write permission for its owner)";
    const auto still_read_only = [](const Sandbox& s) {
        struct stat status {};
        ASSERT_EQ(::lstat(s.at("temp").c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 0777, 0444U);
    };
    std::vector<Row> rows = {
        {.name = "root, an interpreter that could not rewrite it: the stale listing is read, "
                 "its delete refused (75)",
         .prepare =
             [stale_listing](Sandbox& s) {
                 stale_listing(s);
                 no_listing_interpreter(s);
             },
         .want = fatal("Path/File access error", read_only),
         .environment = {no_listing}},
        // Whether DIR may rewrite a read-only file depends on who runs it (root
        // may), so its own messages are left out here: stale or fresh, the
        // listing's delete is refused and nothing starts.
        {.name = "root, the real interpreter (its messages left out): 75, the listing stays",
         .prepare =
             [stale_listing](Sandbox& s) {
                 stale_listing(s);
                 s.script("interpreter",
                          "exec '" + test_support::doscmd_program + "' \"$@\" 2>/dev/null\n");
             },
         .want = fatal("Path/File access error", read_only),
         .rewritten = {"temp"},
         .environment = {no_listing},
         .also = still_read_only},
    };
    if (const std::string why = matrix::why_no_unprivileged_user(); why.empty()) {
        rows.push_back(
            {.name = "the user's own, unprivileged: DIR cannot create it, the stale "
                     "listing's delete is refused (75)",
             .prepare =
                 [stale_listing](Sandbox& s) {
                     stale_listing(s);
                     s.give_work_to_unprivileged_user();
                 },
             .want = fatal("Path/File access error", read_only, "File creation error\r\n"),
             .unprivileged = true});
    } else {
        std::cout << "[ skipped  ] the unprivileged row: " << why << "\n";
    }
    matrix::check_rows(rows);
}

void replace_data01(Sandbox& s, const std::string& bytes) {
    std::filesystem::remove(s.at("data01.exe"));
    s.write("data01.exe", bytes);
    s.mode("data01.exe", 0755);
}

// After the release SIGPIPE is the started program's again, as it was when the
// launcher started (the default here); the message of a failed load is written
// with it ignored once more, so that a closed pipe loses only the text: the run
// ends with 255, not by the signal. A program that does start gets SIGPIPE at its
// default.
TEST(FaultMatrix, FailedLoadIntoAClosedPipe) {
    const auto mz_header = [](Sandbox& s) { replace_data01(s, "MZ" + std::string(62, '\0')); };
    const auto missing_interpreter = [](Sandbox& s) {
        replace_data01(s, "#!/no/such/interpreter/anywhere\nexit 0\n");
    };
    // Standard error is no closed pipe: the line that names the file stays.
    const std::string not_a_format = "kaldover: data01.exe: Exec format error\n";
    const std::string no_interpreter = "kaldover: data01.exe: No such file or directory\n";
    matrix::check_rows({
        {.name = "bad format (R6006) into a closed pipe: 255, the message lost",
         .prepare = mz_header,
         .want = {255, "", false, not_a_format},
         .output = OutputTo::closed_pipe},
        {.name = "a script whose interpreter is missing (R6005): 255, the message",
         .prepare = missing_interpreter,
         .want = {255, "\r\nrun-time error R6005\r\n- not enough memory on exec\r\n", false,
                  no_interpreter}},
        {.name = "the same into a closed pipe: 255, the message lost",
         .prepare = missing_interpreter,
         .want = {255, "", false, no_interpreter},
         .output = OutputTo::closed_pipe},
        {.name = "a program started into a closed pipe: SIGPIPE at its default",
         .prepare = [](Sandbox&) {},
         .want = {matrix::started_program_status, ""},
         .environment = {"STAND_IN_RECORD={tools}/../records/record.txt"},
         .also =
             [](const Sandbox& s) {
                 const auto record =
                     test_support::parse_record(matrix::read_range(s.record_file(), 0, 1 << 20));
                 EXPECT_EQ(record.program, "data01.exe");
                 EXPECT_EQ(record.ignored_signals & (1ULL << (SIGPIPE - 1)), 0U);
             },
         .output = OutputTo::closed_pipe},
    });
}

}  // namespace
