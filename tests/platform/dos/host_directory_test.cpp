// The 8.3 look-up on real directories: what a look-up finds is what the names of
// the whole directory say, in a small directory (read whole) and in a large one
// (plain names asked for by their letter-case variants).
#include "platform/dos/host_directory.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "common/dos/dos_names.hpp"
#include "temp_directory.hpp"

namespace {

using test_support::TempDirectory;

const std::vector<std::string> tricky_names = {
    "data01.exe",    "Data01.exe",    "DATA02.EXE",   "kaldover.swp",   "kaldover.swp.bak",
    "KALDOVERX.SWP", "kaldover.swpx", "ABCDEF~1.TXT", "abcdefghij.txt", "temp",
    "my file.text",  ".hidden",       "x.tar.gz",     "KaLdOvEr.SwP"};

// Every `stride`-th entry (each look-up of an alias reads the whole directory),
// each looked up anew and all of them in one directory held open, which reads
// its entries once: both must find what the names of the directory say.
void check_names_are_found(const TempDirectory& dir, std::size_t stride = 1) {
    const std::set<std::string> entries = dir.entries();
    std::vector<std::string> hosts(entries.begin(), entries.end());
    common::dos::sort_in_name_order(hosts);
    const std::vector<std::string> names = common::dos::assign_dos_names(hosts);
    auto held = platform::dos::HostDirectory::open(dir.path());
    ASSERT_TRUE(held.ok());
    platform::dos::HostDirectory once = std::move(held).value();
    for (std::size_t i = 0; i < hosts.size(); ++i) {
        const bool tricky =
            std::find(tricky_names.begin(), tricky_names.end(), hosts[i]) != tricky_names.end();
        if (!tricky && i % stride != 0) {
            continue;
        }
        const auto found = platform::dos::look_up(dir.path(), names[i]);
        ASSERT_TRUE(found.ok()) << names[i];
        EXPECT_EQ(found.value(), hosts[i]) << names[i];
        const auto found_once = once.look_up(names[i]);
        ASSERT_TRUE(found_once.ok()) << names[i];
        EXPECT_EQ(found_once.value(), hosts[i]) << names[i] << " in the directory held open";
        const auto name = platform::dos::dos_name_of(dir.path(), hosts[i]);
        ASSERT_TRUE(name.ok()) << hosts[i];
        EXPECT_EQ(name.value(), names[i]) << hosts[i];
    }
    for (const char* missing : {"NOSUCH.EXE", "KALDOV~9.SWP", "DATA03.EXE"}) {
        const auto found = platform::dos::look_up(dir.path(), missing);
        ASSERT_TRUE(found.ok());
        EXPECT_FALSE(found.value()) << missing;
        const auto found_once = once.look_up(missing);
        ASSERT_TRUE(found_once.ok());
        EXPECT_FALSE(found_once.value()) << missing << " in the directory held open";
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

// A directory held open reads its entries once; what the program removes or
// makes there itself it is told, and from then on it must answer as a fresh
// look-up of the changed directory does: the twin in letter case that comes
// next takes over a removed entry's plain name, and the alias it had goes
// with it; a made entry is found.
TEST(HostDirectory, HeldOpenItFollowsWhatTheProgramRemovesAndMakes) {
    TempDirectory dir;
    for (const char* name : {"TEMP", "temp", "Kaldover.Swp", "kaldover.swp", "notes.txt"}) {
        dir.write(name, "x");
    }
    auto opened = platform::dos::HostDirectory::open(dir.path());
    ASSERT_TRUE(opened.ok());
    platform::dos::HostDirectory held = std::move(opened).value();
    ASSERT_EQ(held.look_up("TEMP").value(), "TEMP");
    ASSERT_EQ(held.look_up("TEMP~1").value(), "temp");

    std::filesystem::remove(dir / "TEMP");
    held.entry_removed("TEMP");
    std::filesystem::remove(dir / "Kaldover.Swp");
    held.entry_removed("Kaldover.Swp");
    dir.write("data01.exe", "x");
    held.entry_made("data01.exe");
    held.entry_made("notes.txt");  // made where one of that name already was

    for (const char* dos_name : {"TEMP", "TEMP~1", "KALDOVER.SWP", "KALDOV~1.SWP", "DATA01.EXE",
                                 "NOTES.TXT", "NOTES~1.TXT"}) {
        const auto fresh = platform::dos::look_up(dir.path(), dos_name);
        ASSERT_TRUE(fresh.ok()) << dos_name;
        const auto found = held.look_up(dos_name);
        ASSERT_TRUE(found.ok()) << dos_name;
        EXPECT_EQ(found.value(), fresh.value()) << dos_name;
    }
    EXPECT_EQ(held.look_up("TEMP").value(), "temp");
}

}  // namespace
