// The 8.3 look-up on real directories: what a look-up finds is what the names of
// the whole directory say, in a small directory (read whole) and in a large one
// (plain names asked for by their letter-case variants); DOS paths mapped back to
// host files component by component.
#include "platform/dos/host_directory.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "platform/dos/dos_names.hpp"
#include "platform/dos/dos_path.hpp"
#include "temp_directory.hpp"

namespace {

using common::ErrorNumber;
using test_support::TempDirectory;
using test_support::WorkingDirectory;

const std::vector<std::string> tricky_names = {
    "data01.exe",    "Data01.exe",    "DATA02.EXE",   "kaldover.swp",   "kaldover.swp.bak",
    "KALDOVERX.SWP", "kaldover.swpx", "ABCDEF~1.TXT", "abcdefghij.txt", "temp",
    "my file.text",  ".hidden",       "x.tar.gz",     "KaLdOvEr.SwP"};

// Every `stride`-th entry (each look-up of an alias reads the whole directory).
void check_names_are_found(const TempDirectory& dir, std::size_t stride = 1) {
    const std::set<std::string> entries = dir.entries();
    std::vector<std::string> hosts(entries.begin(), entries.end());
    platform::dos::sort_in_name_order(hosts);
    const std::vector<std::string> names = platform::dos::assign_dos_names(hosts);
    for (std::size_t i = 0; i < hosts.size(); ++i) {
        const bool tricky =
            std::find(tricky_names.begin(), tricky_names.end(), hosts[i]) != tricky_names.end();
        if (!tricky && i % stride != 0) {
            continue;
        }
        const auto found = platform::dos::look_up(dir.path(), names[i]);
        ASSERT_TRUE(found.ok()) << names[i];
        EXPECT_EQ(found.value(), hosts[i]) << names[i];
        const auto name = platform::dos::dos_name_of(dir.path(), hosts[i]);
        ASSERT_TRUE(name.ok()) << hosts[i];
        EXPECT_EQ(name.value(), names[i]) << hosts[i];
    }
    for (const char* missing : {"NOSUCH.EXE", "KALDOV~9.SWP", "DATA03.EXE"}) {
        const auto found = platform::dos::look_up(dir.path(), missing);
        ASSERT_TRUE(found.ok());
        EXPECT_FALSE(found.value()) << missing;
    }
}

TEST(HostDirectory, LookUpFindsWhatTheNamesOfTheDirectorySay) {
    TempDirectory dir;
    for (const std::string& name : tricky_names) {
        dir.write(name, "x");
    }
    check_names_are_found(dir);
}

TEST(HostDirectory, InALargeDirectoryTheSameNamesAreFound) {
    TempDirectory dir;
    for (const std::string& name : tricky_names) {
        dir.write(name, "x");
    }
    for (int i = 0; i < 4000; ++i) {
        dir.write("entry-" + std::to_string(i) + ".dat", "");
    }
    struct stat status {};
    ASSERT_EQ(::stat(dir.path().c_str(), &status), 0);
    ASSERT_GE(status.st_size, 64 * 1024) << "large enough for the probing look-up";
    check_names_are_found(dir, 500);
}

TEST(DosPath, CurrentDirectoryAndPathsOnDriveC) {
    // "k-XXXXXX" is an 8.3 name of its own: an alias in /tmp could change while
    // other tests add and remove their directories there.
    TempDirectory dir("k");
    std::filesystem::create_directories(dir / "Long Folder Name/sub");
    dir.write("Long Folder Name/sub/Data01.exe", "x");
    const WorkingDirectory inside(dir / "Long Folder Name/sub");

    const auto parent = platform::dos::dos_form_of_directory(dir.path());
    ASSERT_TRUE(parent.ok());
    EXPECT_EQ(parent.value(), "TMP\\" + platform::dos::plain_dos_name(
                                            std::filesystem::path(dir.path()).filename().string())
                                            .value_or("?"));
    const auto current = platform::dos::current_directory_dos_form();
    ASSERT_TRUE(current.ok());
    EXPECT_EQ(current.value(), parent.value() + "\\LONGFO~1\\SUB");
    EXPECT_EQ(platform::dos::dos_form_of_directory("/").value(), "");

    const std::string file = dir / "Long Folder Name/sub/Data01.exe";
    struct Case {
        std::string path;
        std::string want;
        ErrorNumber error = ErrorNumber::none;
    };
    const Case cases[] = {
        {"C:\\" + current.value() + "\\DATA01.EXE", file},
        {"c:\\" + current.value() + "\\data01.exe", file},
        {"\\" + current.value() + "/DATA01.EXE", file},
        {"DATA01.EXE", file},
        {"C:data01.exe", file},
        {"..\\SUB\\.\\DATA01.EXE", file},
        {"\\", "/"},
        {"C:\\" + current.value() + "\\DATA02.EXE", "", ErrorNumber::file_not_found},
        {"D:\\" + current.value() + "\\DATA01.EXE", "", ErrorNumber::file_not_found},
        {"\\..", "", ErrorNumber::file_not_found},
        {"A*.EXE", "", ErrorNumber::bad_file_name},
    };
    for (const Case& c : cases) {
        const auto host = platform::dos::host_path_of(c.path);
        if (c.error == ErrorNumber::none) {
            ASSERT_TRUE(host.ok()) << c.path;
            EXPECT_EQ(host.value(), c.want) << c.path;
        } else {
            ASSERT_FALSE(host.ok()) << c.path;
            EXPECT_EQ(host.error(), c.error) << c.path;
        }
    }
    EXPECT_EQ(platform::dos::place_for_writing("temp.").value().host_path,
              dir / "Long Folder Name/sub/temp");
    EXPECT_EQ(platform::dos::place_for_writing("data01.exe").value().host_path, file);
}

}  // namespace
