// The launcher's files and program start sharing one read of the working
// directory: every name is found as a fresh look-up would find it, among
// twins in letter case and near misses, after the launcher's own delete and
// creation, and after a command run that changed the directory.
#include "platform/dos/current_directory_entries.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <span>
#include <string>

#include "platform/dos/linux_process_control.hpp"
#include "platform/dos/posix_dos_files.hpp"
#include "temp_directory.hpp"

namespace {

using common::ErrorNumber;
using test_support::TempDirectory;
using test_support::WorkingDirectory;

// A stand-in program file: executable and long enough for a program header.
void write_program(const TempDirectory& dir, const std::string& name) {
    dir.write(name, "#!/bin/sh\n# a stand-in program for the look-up\n");
    std::filesystem::permissions(dir / name, std::filesystem::perms(0755));
}

struct SharedEntries {
    platform::dos::CurrentDirectoryEntries entries;
    platform::dos::PosixDosFiles files{entries};
    std::vector<char*> argv;
    platform::dos::LinuxProcessControl system{std::span<char* const>(argv), entries};

    // The host file that the program start finds for `name` in the directory.
    [[nodiscard]] common::Result<std::string> program(const std::string& name) {
        const std::optional<common::Text> current = system.current_directory('C');
        EXPECT_TRUE(current);
        const std::string prefix = current->empty() ? "C:\\" : "C:\\" + *current + "\\";
        common::Result<common::dos::ExaminedProgram> examined =
            system.examine_program(prefix + name);
        if (!examined.ok()) {
            return examined.failure();
        }
        return examined.value().host_path;
    }
};

// The listing, the state file and the program each have a twin in letter case
// that does not bear the name, and names that nearly match; the files read
// hold different codes, so a wrong pick shows.
TEST(CurrentDirectoryEntries, EveryNameFromTheOneReadIsTheEntryThatBearsIt) {
    TempDirectory dir("k");
    const WorkingDirectory inside(dir.path());
    dir.write("Temp", "listing\r\n");
    dir.write("temp", "stale\r\n");
    dir.write("Kaldover.Swp", std::string("\xEC\x03", 2));
    dir.write("kaldover.swp", std::string("\x0C\x00", 2));
    dir.write("kaldover.swp.bak", std::string("\x01\x00", 2));
    dir.write("KALDOVERX.SWP", std::string("\x02\x00", 2));
    write_program(dir, "DATA02.EXE");
    write_program(dir, "data02.exe");
    write_program(dir, "data02.exe.bak");

    SharedEntries shared;
    {
        auto listing = shared.files.open_for_line_input("temp.");
        ASSERT_TRUE(listing.ok()) << listing.failure().reason;
        EXPECT_EQ(listing.value()->read_line(80).value(), "listing");
    }
    EXPECT_EQ(shared.files.delete_file("temp."), std::nullopt);
    EXPECT_FALSE(dir.has("Temp"));
    EXPECT_EQ(dir.read("temp"), "stale\r\n");

    auto state = shared.files.open_for_random_access("kaldover.swp", 128);
    ASSERT_TRUE(state.ok());
    EXPECT_EQ(state.value()->read_integer(1).value(), 1004);
    EXPECT_EQ(shared.program("DATA02.EXE").value(), dir / "DATA02.EXE");

    // The entry that bears the name once "Temp" has gone: "temp", as on disk.
    auto next = shared.files.open_for_line_input("temp.");
    ASSERT_TRUE(next.ok());
    EXPECT_EQ(next.value()->read_line(80).value(), "stale");
}

// A missing state file is made; from then on it is found. A command run may
// change the directory: after it the names are read anew, so the listing it
// made is found and a program it removed is missing.
TEST(CurrentDirectoryEntries, WhatTheLauncherMakesAndWhatACommandRunChangesIsFound) {
    TempDirectory dir("k");
    const WorkingDirectory inside(dir.path());
    write_program(dir, "data01.exe");
    write_program(dir, "data02.exe");
    dir.write("lister", "#!/bin/sh\nprintf 'made by the run\\r\\n' > temp\nrm data02.exe\n");
    std::filesystem::permissions(dir / "lister", std::filesystem::perms(0755));

    SharedEntries shared;
    EXPECT_EQ(shared.files.open_for_line_input("temp.").error(), ErrorNumber::file_not_found);
    ASSERT_TRUE(shared.files.open_for_random_access("KALDOVER.SWP", 128).ok());
    EXPECT_TRUE(dir.has("kaldover.swp"));
    EXPECT_EQ(shared.files.delete_file("kaldover.swp"), std::nullopt);
    EXPECT_FALSE(dir.has("kaldover.swp"));
    ASSERT_TRUE(shared.program("DATA02.EXE").ok());

    ASSERT_EQ(shared.system.run_interpreter(dir / "lister", "/C dir  > temp."), std::nullopt);
    auto listing = shared.files.open_for_line_input("temp.");
    ASSERT_TRUE(listing.ok()) << listing.failure().reason;
    EXPECT_EQ(listing.value()->read_line(80).value(), "made by the run");
    EXPECT_EQ(shared.program("DATA02.EXE").error(), ErrorNumber::file_not_found);
    EXPECT_EQ(shared.program("DATA01.EXE").value(), dir / "data01.exe");
}

}  // namespace
