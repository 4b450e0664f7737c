// The programs' files on a real directory: names found by their 8.3 names, the
// state file created without following a link, records read with missing bytes
// as zero, and the errors of a delete.
#include "platform/dos/posix_dos_files.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "temp_directory.hpp"

namespace {

using platform::dos::ErrorNumber;
using test_support::TempDirectory;
using test_support::WorkingDirectory;

TEST(PosixDosFiles, LineInputFindsTheFileByItsDosName) {
    TempDirectory dir;
    const WorkingDirectory inside(dir.path());
    platform::dos::PosixDosFiles files;
    EXPECT_EQ(files.open_for_line_input("temp.").error(), ErrorNumber::file_not_found);
    dir.write("temp", "line one\r\nline two");
    auto opened = files.open_for_line_input("TEMP.");
    ASSERT_TRUE(opened.ok());
    EXPECT_EQ(opened.value()->read_line(4).value(), "line");
    EXPECT_EQ(opened.value()->read_line(100).value(), "line two");
    EXPECT_TRUE(opened.value()->at_end().value());
    std::filesystem::create_directory(dir / "listing");
    EXPECT_EQ(files.open_for_line_input("listing").error(), ErrorNumber::path_file_access_error);
    EXPECT_EQ(files.open_for_line_input("a*b").error(), ErrorNumber::bad_file_name);
}

TEST(PosixDosFiles, RandomAccessReadsRecordsAndNeverWrites) {
    TempDirectory dir;
    const WorkingDirectory inside(dir.path());
    platform::dos::PosixDosFiles files;
    std::string bytes(130, '\0');
    bytes[0] = '\xEC';
    bytes[1] = '\x03';
    bytes[128] = '\x0C';
    dir.write("KALDOVER.SWP", bytes);
    {
        auto opened = files.open_for_random_access("kaldover.swp", 128);
        ASSERT_TRUE(opened.ok());
        EXPECT_EQ(opened.value()->read_integer(1).value(), 1004);
        EXPECT_EQ(opened.value()->read_integer(2).value(), 12)
            << "the second byte is beyond the end";
        EXPECT_EQ(opened.value()->read_integer(3).value(), 0);
    }
    EXPECT_EQ(dir.read("KALDOVER.SWP"), bytes);
    EXPECT_EQ(dir.entries(), (std::set<std::string>{"KALDOVER.SWP"}));
}

TEST(PosixDosFiles, AMissingStateFileIsCreatedEmptyUnderItsLowerCaseName) {
    TempDirectory dir;
    const WorkingDirectory inside(dir.path());
    platform::dos::PosixDosFiles files;
    auto opened = files.open_for_random_access("KALDOVER.SWP", 128);
    ASSERT_TRUE(opened.ok());
    EXPECT_EQ(opened.value()->read_integer(1).value(), 0);
    EXPECT_EQ(dir.entries(), (std::set<std::string>{"kaldover.swp"}));
    EXPECT_EQ(dir.read("kaldover.swp"), "");
}

TEST(PosixDosFiles, NoFileIsCreatedThroughASymbolicLink) {
    TempDirectory dir;
    const WorkingDirectory inside(dir.path());
    std::filesystem::create_symlink(dir / "elsewhere", dir / "kaldover.swp");
    platform::dos::PosixDosFiles files;
    EXPECT_EQ(files.open_for_random_access("kaldover.swp", 128).error(),
              ErrorNumber::path_file_access_error);
    EXPECT_FALSE(dir.has("elsewhere"));
}

TEST(PosixDosFiles, DeleteByName) {
    TempDirectory dir;
    const WorkingDirectory inside(dir.path());
    platform::dos::PosixDosFiles files;
    EXPECT_EQ(files.delete_file("temp."), ErrorNumber::file_not_found);
    dir.write("temp", "x");
    EXPECT_EQ(files.delete_file("temp."), std::nullopt);
    EXPECT_FALSE(dir.has("temp"));
    std::filesystem::create_directory(dir / "temp");
    EXPECT_EQ(files.delete_file("temp."), ErrorNumber::path_file_access_error);
}

TEST(PosixDosFiles, FilesAreOpenedCloseOnExec) {
    TempDirectory dir;
    const WorkingDirectory inside(dir.path());
    dir.write("temp", "x");
    platform::dos::PosixDosFiles files;
    // The descriptor an open takes is the lowest free one: find it by opening one more.
    const int probe = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ::close(probe);
    {
        auto listing = files.open_for_line_input("temp.");
        ASSERT_TRUE(listing.ok());
        EXPECT_NE(::fcntl(probe, F_GETFD) & FD_CLOEXEC, 0);
    }
    auto state = files.open_for_random_access("kaldover.swp", 128);
    ASSERT_TRUE(state.ok());
    EXPECT_NE(::fcntl(probe, F_GETFD) & FD_CLOEXEC, 0);
}

}  // namespace
