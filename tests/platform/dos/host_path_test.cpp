// DOS paths on real directories: the DOS form of a host directory, and DOS
// paths mapped back to host files component by component through the 8.3
// look-up, for reading and for writing.
#include "platform/dos/host_path.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/dos/dos_names.hpp"
#include "temp_directory.hpp"

namespace {

using common::ErrorNumber;
using test_support::TempDirectory;
using test_support::WorkingDirectory;

TEST(HostPath, CurrentDirectoryAndPathsOnDriveC) {
    // "k-XXXXXX" is an 8.3 name of its own: an alias in /tmp could change while
    // other tests add and remove their directories there.
    TempDirectory dir("k");
    std::filesystem::create_directories(dir / "Long Folder Name/sub");
    dir.write("Long Folder Name/sub/Data01.exe", "x");
    const WorkingDirectory inside(dir / "Long Folder Name/sub");

    const auto parent = platform::dos::dos_form_of_directory(dir.path());
    ASSERT_TRUE(parent.ok());
    EXPECT_EQ(parent.value(), "TMP\\" + common::dos::plain_dos_name(
                                            std::filesystem::path(dir.path()).filename().string())
                                            .value_or("?"));
    const auto current =
        platform::dos::dos_form_of_directory(platform::dos::current_host_directory().value());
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
