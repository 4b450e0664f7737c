// The fault matrix of the launcher's files: a directory that refuses the
// listing, a listing that cannot be deleted, and the saved-state file in every
// odd form, each run of the real kaldover and doscmd checked for its outcome
// and for everything else left as it was.
#include <unistd.h>

#include <gtest/gtest.h>

#include "fault_matrix.hpp"

namespace {

using matrix::code_1004;

using matrix::fatal;
using matrix::Row;
using matrix::Sandbox;
using matrix::started;

TEST(FaultMatrix, DirectoryAndListing) {
    if (const std::string why = matrix::why_no_unprivileged_user(); !why.empty()) {
        GTEST_SKIP() << why;
    }
    matrix::check_rows({
        {.name = "directory not writable: the interpreter says it cannot create the listing, "
                 "the launcher then misses it (53); the state file is never reached",
         .prepare = [](Sandbox& s) { s.write("KALDOVER.SWP", code_1004); },
         .want =
             fatal("File not found", "temp: No such file or directory", "File creation error\r\n"),
         .unprivileged = true},
        // A listing the user may rewrite but not delete: the user's own "temp" in a
        // directory the user may not change. The listing stays, as on every fatal
        // path; the state file was found but is never opened.
        {.name = "listing not deletable: 75",
         .prepare =
             [](Sandbox& s) {
                 s.write("KALDOVER.SWP", code_1004);
                 s.write("temp", "");
                 (void)::lchown(s.at("temp").c_str(), matrix::unprivileged_id,
                                matrix::unprivileged_id);
                 s.mode("temp", 0644);
             },
         .want = fatal("Path/File access error", "temp: Permission denied"),
         .rewritten = {"temp"},
         .unprivileged = true},
    });
}

TEST(FaultMatrix, StateFile) {
    std::vector<Row> rows = {
        {.name = "a directory of that name: listed, then refused (75); the listing is "
                 "already deleted",
         .prepare = [](Sandbox& s) { std::filesystem::create_directory(s.at("KALDOVER.SWP")); },
         .want = fatal("Path/File access error", "KALDOVER.SWP: Is a directory")},
        {.name = "a symbolic link: followed for reading, code 1004 starts data02.exe",
         .prepare =
             [](Sandbox& s) {
                 s.write("state.dat", code_1004);
                 std::filesystem::create_symlink("state.dat", s.at("KALDOVER.SWP"));
             },
         .want = started("data02.exe")},
        // The link is listed (an entry of that name exists), its target is missing:
        // creating the file empty would go through the link, which the launcher
        // never does, so the state file cannot be created: 75, and nothing appears
        // where the link points (outside the current directory).
        {.name = "a dangling symbolic link: nothing created through it (75)",
         .prepare =
             [](Sandbox& s) {
                 std::filesystem::create_symlink(s.root() + "/home/outside.swp",
                                                 s.at("KALDOVER.SWP"));
             },
         .want = fatal("Path/File access error", "KALDOVER.SWP: Is a symbolic link")},
        {.name = "0 bytes: code 0 starts data01.exe",
         .prepare = [](Sandbox& s) { s.write("KALDOVER.SWP", ""); },
         .want = started("data01.exe")},
        {.name = "1 byte 12: code 12 starts data02.exe",
         .prepare = [](Sandbox& s) { s.write("KALDOVER.SWP", "\x0C"); },
         .want = started("data02.exe")},
        {.name = "2 bytes 236 3: code 1004 starts data02.exe",
         .prepare = [](Sandbox& s) { s.write("KALDOVER.SWP", code_1004.substr(0, 2)); },
         .want = started("data02.exe")},
        {.name = "128 bytes 208 7 then 0xFF: code 2000 starts data02.exe",
         .prepare =
             [](Sandbox& s) {
                 s.write("KALDOVER.SWP", std::string("\xD0\x07", 2) + std::string(126, '\xFF'));
             },
         .want = started("data02.exe")},
        {.name = "1 GB sparse with code 12: data02.exe, the file still sparse and unchanged",
         .prepare =
             [](Sandbox& s) {
                 s.write("KALDOVER.SWP", std::string("\x0C\x00", 2));
                 std::filesystem::resize_file(s.at("KALDOVER.SWP"), std::uintmax_t{1} << 30);
             },
         .want = started("data02.exe")},
    };
    // The file listed but gone when it is opened: an interpreter that always lists
    // KALDOVER.SWP in a directory without it. The launcher creates it empty, reads
    // code 0 and starts data01.exe; the empty file stays.
    rows.push_back({.name = "vanished between listing and open: created empty, data01.exe",
                    .prepare =
                        [](Sandbox& s) {
                            std::ofstream(s.tool("listing.txt"), std::ios::binary)
                                << matrix::listing_of({{"DATA01", "EXE"}, {"KALDOVER", "SWP"}});
                            s.script("lister", "cat '" + s.tool("listing.txt") + "' > temp\n");
                        },
                    .want = started("data01.exe"),
                    .created = {"kaldover.swp"},
                    .environment = {"COMSPEC={tools}/lister"},
                    .also = [](const Sandbox& s) { EXPECT_EQ(s.read("kaldover.swp"), ""); }});
    matrix::check_rows(rows);
}

TEST(FaultMatrix, StateFileRefusedToAnUnprivilegedUser) {
    if (const std::string why = matrix::why_no_unprivileged_user(); !why.empty()) {
        GTEST_SKIP() << why;
    }
    const auto owned_with_mode = [](unsigned mode) {
        return [mode](Sandbox& s) {
            s.write("KALDOVER.SWP", code_1004);
            s.give_work_to_unprivileged_user();
            s.mode("KALDOVER.SWP", mode);
        };
    };
    matrix::check_rows({
        {.name = "unreadable (mode 0): every kind of access refused, 75",
         .prepare = owned_with_mode(0000),
         .want = fatal("Path/File access error", "KALDOVER.SWP: Permission denied"),
         .unprivileged = true},
        {.name = "write-only (mode 0200): opened for writing, the read fails, 75",
         .prepare = owned_with_mode(0200),
         .want = fatal("Path/File access error", "KALDOVER.SWP: Permission denied"),
         .unprivileged = true},
        {.name = "read-only (mode 0444): read normally, code 1004 starts data02.exe",
         .prepare = owned_with_mode(0444),
         .want = started("data02.exe"),
         .unprivileged = true},
    });
}

}  // namespace
