// The 8.3 look-up on real directories: what a look-up finds is what the names of
// the whole directory say, in a small directory (read whole) and in a large one
// (plain names asked for by their letter-case variants).
#include "platform/dos/host_directory.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "common/dos/dos_names.hpp"
#include "temp_directory.hpp"

namespace {

using test_support::TempDirectory;

const std::vector<std::string> tricky_names = {
    "data01.exe",    "Data01.exe",    "DATA02.EXE",   "kaldover.swp",   "kaldover.swp.bak",
    "KALDOVERX.SWP", "kaldover.swpx", "ABCDEF~1.TXT", "abcdefghij.txt", "temp",
    "my file.text",  ".hidden",       "x.tar.gz",     "KaLdOvEr.SwP"};

// Every `stride`-th entry (each look-up of an alias reads the whole directory).
void check_names_are_found(const TempDirectory& dir, std::size_t stride = 1) {
    const std::set<std::string> entries = dir.entries();
    std::vector<std::string> hosts(entries.begin(), entries.end());
    common::dos::sort_in_name_order(hosts);
    const std::vector<std::string> names = common::dos::assign_dos_names(hosts);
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

}  // namespace
