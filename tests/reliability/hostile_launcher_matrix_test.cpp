// The fault matrix of a hostile launcher directory: a listing that is not the
// directory's own file (a link to a foreign listing or to a device, a FIFO), a
// listing that another user made or could write or replace, a hard link to
// another file, a stale read-only listing, and a program whose load fails after
// the release while standard output is a closed pipe. Each row runs the real
// kaldover, checks that nothing of the user's changed, and that no process it
// started is left in the working directory.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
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

// A working directory open to everyone, as /tmp is (sticky, mode 1777), where
// another user (65534) made "temp" first, open to everyone, to rewrite it the
// moment it holds a listing. The run is root's, with a state file that says
// data02.exe. The interpreter stands in for the other user's timing: it runs
// the real doscmd, then as that user writes a listing without the state file
// into "temp", which data01.exe would follow. The interpreter does not write
// into another user's file in a sticky directory, nor does the launcher read
// one: nothing starts. Where the other user cannot write, the run is as ever.
const std::string other_users_listing = matrix::listing_of({{"DATA01", "EXE"}, {"DATA02", "EXE"}});

void open_to_everyone_with_a_rewriter(Sandbox& s) {
    s.write("KALDOVER.SWP", code_1004);
    s.mode("", 01777);
    std::ofstream(s.tool("listing.txt"), std::ios::binary) << other_users_listing;
    s.script("interpreter", "'" + test_support::doscmd_program + "' \"$@\"\n" +
                                "/usr/bin/setpriv --reuid=65534 --regid=65534 --clear-groups "
                                "/bin/sh -c 'cat \"$0\" > temp' '" +
                                s.tool("listing.txt") + "' 2>/dev/null\nexit 0\n");
}

void other_users_temp(Sandbox& s) {
    s.write("temp", "");
    (void)::lchown(s.at("temp").c_str(), matrix::unprivileged_id, matrix::unprivileged_id);
    s.mode("temp", 0666);
}

TEST(FaultMatrix, ListingInADirectoryOpenToEveryoneWhereAnotherUserMadeIt) {
    if (const std::string why = matrix::why_no_unprivileged_user(); !why.empty()) {
        GTEST_SKIP() << why;
    }
    const std::string another_users = "temp: Is another user's file";
    const std::string rewriter = "COMSPEC={tools}/interpreter";
    matrix::check_rows({
        {.name = "the other user's temp, rewritten by them after DIR: DIR refuses it, the "
                 "launcher refuses it (75), nothing starts",
         .prepare =
             [](Sandbox& s) {
                 open_to_everyone_with_a_rewriter(s);
                 other_users_temp(s);
             },
         .want = fatal("Path/File access error", another_users, "File creation error\r\n"),
         .rewritten = {"temp"},
         .environment = {rewriter},
         .also = [](const Sandbox& s) { EXPECT_EQ(s.read("temp"), other_users_listing); }},
        {.name = "the other user's temp, left as it is: refused all the same (75)",
         .prepare =
             [](Sandbox& s) {
                 s.write("KALDOVER.SWP", code_1004);
                 s.mode("", 01777);
                 other_users_temp(s);
             },
         .want = fatal("Path/File access error", another_users, "File creation error\r\n")},
        {.name = "no temp: DIR makes the user's own, which the other user can neither write nor "
                 "replace; data02.exe",
         .prepare = open_to_everyone_with_a_rewriter,
         .want = matrix::started("data02.exe"),
         .environment = {rewriter}},
    });
}

// A listing read through a hard link would be some other file of the user's,
// which DIR would overwrite: neither the interpreter nor the launcher goes
// through one, and the other file stays as it was.
TEST(FaultMatrix, ListingThatIsAHardLinkToAnotherFile) {
    matrix::check_rows({
        {.name = "temp a hard link to ../thesis.txt: File creation error, then 75; the thesis "
                 "unchanged",
         .prepare =
             [](Sandbox& s) {
                 s.write("KALDOVER.SWP", code_1004);
                 std::ofstream(s.root() + "/thesis.txt", std::ios::binary)
                     << "The user's thesis, years of work.\r\n";
                 std::filesystem::create_hard_link(s.root() + "/thesis.txt", s.at("temp"));
             },
         .want = fatal("Path/File access error", "temp: Has other links (a hard link)",
                       "File creation error\r\n")},
    });
}

// A stale listing of the user's own is emptied and rewritten by DIR and read as
// before, unless other users may write it (one of them may have it open for
// writing still). A directory that others may change lets them put another file
// in the listing's place, unless it is sticky. The interpreter makes the
// listing writable by the user alone, whatever the umask.
TEST(FaultMatrix, ListingThatOtherUsersCouldWriteOrReplace) {
    const auto with_state = [](unsigned directory_mode, std::optional<unsigned> stale_mode) {
        return [directory_mode, stale_mode](Sandbox& s) {
            s.write("KALDOVER.SWP", code_1004);
            if (stale_mode) {
                s.write("temp", matrix::listing_of({{"DATA01", "EXE"}}));
                s.mode("temp", *stale_mode);
            }
            s.mode("", directory_mode);
        };
    };
    const auto gone = [](const Sandbox& s) { EXPECT_FALSE(s.has_listing()); };
    matrix::check_rows({
        {.name = "a stale temp of the user's own, mode 0644: rewritten, read, deleted; "
                 "data02.exe",
         .prepare = with_state(0755, 0644),
         .want = matrix::started("data02.exe"),
         .rewritten = {"temp"},
         .also = gone},
        {.name = "a stale temp that others may write (0666): DIR rewrites it, the launcher "
                 "refuses it (75), it stays",
         .prepare = with_state(0755, 0666),
         .want = fatal("Path/File access error", "temp: May be written by other users"),
         .rewritten = {"temp"}},
        {.name = "a working directory open to everyone, not sticky (0777): 75, the listing stays",
         .prepare = with_state(0777, std::nullopt),
         .want = fatal("Path/File access error",
                       "temp: Lies in a directory that other users may change"),
         .created = {"temp"}},
        {.name = "open to everyone and sticky, as /tmp (1777): data02.exe",
         .prepare = with_state(01777, std::nullopt),
         .want = matrix::started("data02.exe")},
        {.name = "umask 000: the listing is the user's alone all the same; data02.exe",
         .prepare = with_state(0755, std::nullopt),
         .want = matrix::started("data02.exe"),
         .program = "/bin/sh",
         .arguments = {"-c", "umask 000; exec \"$0\"", test_support::kaldover_program}},
    });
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
