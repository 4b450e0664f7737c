// The fault matrix of the interpreter's redirection: the listing's name taken
// by something that is no file, a listing that cannot be written whole, a
// read-only listing, and redirection targets written as DOS paths and device
// names. Each run of the real kaldover or doscmd is checked for its outcome,
// for everything else left as it was, and for no process left behind.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>

#include "fault_matrix.hpp"

namespace {

using matrix::code_1004;

using matrix::fatal;
using matrix::Outcome;
using matrix::Row;
using matrix::Sandbox;

const std::string creation_error = "File creation error\r\n";

void make_socket(const std::string& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(path.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
}

// Every row of this table has a saved state that says data02.exe: a run that
// starts any program has read a listing that was not the interpreter's.
auto with_state_file(std::function<void(Sandbox&)> then) {
    return [then = std::move(then)](Sandbox& s) {
        s.write("KALDOVER.SWP", code_1004);
        then(s);
    };
}

// The interpreter opens the listing without waiting and writes only into a
// regular file; the launcher then meets whatever bears the name under its own
// rules, and no program starts. A FIFO kept the interpreter waiting for ever
// in its open, and the launcher with it.
TEST(FaultMatrix, ListingNameTakenByNoFile) {
    std::vector<Row> rows = {
        {.name = "a FIFO: File creation error at once; the launcher refuses it as its listing (75)",
         .prepare = with_state_file(
             [](Sandbox& s) { ASSERT_EQ(::mkfifo(s.at("temp").c_str(), 0666), 0); }),
         .want = fatal("Path/File access error", "temp: Is a FIFO", creation_error)},
        {.name = "a socket: File creation error; the launcher refuses it (75)",
         .prepare = with_state_file([](Sandbox& s) { make_socket(s.at("temp")); }),
         .want = fatal("Path/File access error", "temp: Is a socket", creation_error)},
        {.name = "a directory: File creation error; the launcher is refused it (75)",
         .prepare =
             with_state_file([](Sandbox& s) { std::filesystem::create_directory(s.at("temp")); }),
         .want = fatal("Path/File access error", "temp: Is a directory", creation_error)},
    };
    if (::geteuid() == 0) {
        rows.push_back(
            {.name = "a device node (the null device): File creation error, nothing written "
                     "into the device; the launcher refuses it (75)",
             .prepare = with_state_file([](Sandbox& s) {
                 ASSERT_EQ(::mknod(s.at("temp").c_str(), S_IFCHR | 0666, ::makedev(1, 3)), 0);
             }),
             .want = fatal("Path/File access error", "temp: Is a device", creation_error)});
    }
    matrix::check_rows(rows);
}

// A file size limit stands for a full disk: the write fails with EFBIG part
// way through the listing. The interpreter empties the listing again, so the
// launcher never takes a cut listing (without its state file's entry) for a
// whole one.
TEST(FaultMatrix, ListingThatCannotBeWrittenWhole) {
    matrix::check_rows({
        {.name = "a listing cut at 256 bytes: emptied, the launcher reads it empty (62)",
         .prepare = with_state_file([](Sandbox&) {}),
         .want = fatal("Input past end of file", "temp: Input past end of file",
                       "Insufficient disk space\r\n"),
         .created = {"temp"},
         .also = [](const Sandbox& s) { EXPECT_EQ(std::filesystem::file_size(s.at("temp")), 0U); },
         .program = "/usr/bin/prlimit",
         .arguments = {"--fsize=256", test_support::kaldover_program}},
    });
}

// A file whose owner may not write it is read-only in DOS terms, and a
// redirection onto it fails also for root. The launcher then reads what the
// file holds (here no listing: 62) and leaves it.
TEST(FaultMatrix, ReadOnlyListing) {
    std::vector<Row> rows = {
        {.name = "mode 0444, run by root: File creation error, the file unchanged",
         .prepare = with_state_file([](Sandbox& s) {
             s.write("temp", "stale\r\n");
             s.mode("temp", 0444);
         }),
         .want = fatal("Input past end of file", "temp: Input past end of file", creation_error)},
    };
    if (matrix::why_no_unprivileged_user().empty()) {
        rows.push_back({.name = "mode 0444, the user's own: File creation error, unchanged",
                        .prepare = with_state_file([](Sandbox& s) {
                            s.write("temp", "stale\r\n");
                            s.give_work_to_unprivileged_user();
                            s.mode("temp", 0444);
                        }),
                        .want = fatal("Input past end of file", "temp: Input past end of file",
                                      creation_error),
                        .unprivileged = true});
    }
    matrix::check_rows(rows);
}

Row doscmd_row(const std::string& command, Outcome want, std::set<std::string> created = {}) {
    return {.name = command,
            .prepare =
                [](Sandbox& s) {
                    s.write("notes.txt", "the user's notes\r\n");
                    std::filesystem::create_directory(s.at("sub"));
                },
            .want = std::move(want),
            .created = std::move(created),
            .program = test_support::doscmd_program,
            .arguments = {"/C " + command}};
}

const Outcome quiet{0, ""};
const Outcome refused{1, "", false, creation_error};

// A target is a DOS path: "/" separates components as "\" does, and a switch is
// never taken from it; nothing but the file it names is created or changed.
TEST(FaultMatrix, RedirectionTargetIsADosPath) {
    matrix::check_rows({
        doscmd_row("dir > notes.txt/copy", refused),
        doscmd_row("dir >> notes.txt/copy", refused),
        doscmd_row("dir > sub/out.txt", quiet, {"sub/out.txt"}),
        doscmd_row("dir > C:sub/out.txt", quiet, {"sub/out.txt"}),
        doscmd_row("dir > sub/", refused),
        doscmd_row("dir > notes.txt\\", refused),
        doscmd_row("dir > nosuch/out.txt", refused),
    });
}

// Device names stand for the same device in every directory, with every
// extension and with a colon right after the name; none is ever created as a
// file, and a file of that name stays. CLOCK$ takes only binary time records,
// so a listing is refused there as at the ports.
TEST(FaultMatrix, RedirectionToDeviceNames) {
    std::vector<Row> rows;
    for (const char* discarded : {"nul", "NUL.TXT", "sub\\nul", "sub/Nul.", ">nul",
                                  " nul:", " NUL:", " sub\\nul:", " C:nul:", ">nul:"}) {
        rows.push_back(doscmd_row(std::string("dir >") + discarded, quiet));
    }
    for (const char* console : {"con", "CON:"}) {
        rows.push_back(doscmd_row(std::string("dir > ") + console,
                                  {0, "\r\n Volume in drive C has no label\r\n", true}));
    }
    for (const char* port : {"prn", "AUX", "com1", "COM4.TXT", "lpt1", "sub\\lpt3", "nosuch\\nul",
                             "prn:", "Aux:", "COM1:", "lpt2:", "nosuch\\nul:", "clock$",
                             "CLOCK$.TXT", "Clock$:", "sub\\clock$", "nul.txt:", "nul::"}) {
        rows.push_back(doscmd_row(std::string("dir > ") + port, refused));
    }
    for (const char* file : {"com5", "lpt4", "nulx", "conin", "clock"}) {
        rows.push_back(doscmd_row(std::string("dir > ") + file, quiet, {file}));
    }
    Row existing = doscmd_row("dir > nul: a file named nul stays as it is", quiet);
    existing.arguments = {"/C dir > nul"};
    existing.prepare = [](Sandbox& s) { s.write("nul", "kept\r\n"); };
    rows.push_back(existing);
    matrix::check_rows(rows);
}

}  // namespace
