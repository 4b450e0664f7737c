// DIR's directories on a real directory: which DOS paths name a directory, what
// each kind of entry shows (a link what it leads to, a dangling link itself),
// the directories that cannot be opened for a listing, and local times in the
// host's time zone.
#include "platform/dos/posix_directory_host.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <set>

#include "temp_directory.hpp"

namespace {

using common::dos::EntryDetails;
using common::dos::LocalTime;
using test_support::TempDirectory;

TEST(PosixDirectoryHost, NamesOnlyDirectoriesAndShowsEachKindOfEntry) {
    // "k-XXXXXX" is an 8.3 name of its own, so its DOS form is plain.
    TempDirectory dir("k");
    const test_support::WorkingDirectory inside(dir.path());
    dir.write("data.txt", "12345");
    std::filesystem::create_directory(dir / "sub");
    std::filesystem::create_symlink("data.txt", dir / "link");
    std::filesystem::create_symlink("gone", dir / "dangling");
    platform::dos::PosixDirectoryHost host;

    EXPECT_EQ(host.directory_named("."), dir.path());
    EXPECT_EQ(host.directory_named("SUB"), dir / "sub");
    EXPECT_EQ(host.directory_named("..\\" + std::filesystem::path(dir.path()).filename().string()),
              dir.path());
    for (const char* no_directory : {"data.txt", "link", "nosuch", "a*b"}) {
        EXPECT_EQ(host.directory_named(no_directory), std::nullopt) << no_directory;
    }
    EXPECT_EQ(host.dos_form_of("/"), "");
    EXPECT_EQ(host.dos_form_of(dir / "nosuch"), std::nullopt);
    EXPECT_EQ(host.open_listing(dir / "data.txt"), nullptr);
    EXPECT_EQ(host.open_listing(dir / "nosuch"), nullptr);

    const std::unique_ptr<common::dos::ListedDirectory> listing = host.open_listing(dir.path());
    ASSERT_NE(listing, nullptr);
    const std::optional<std::vector<std::string>> names = listing->entry_names();
    ASSERT_TRUE(names);
    EXPECT_EQ(std::set<std::string>(names->begin(), names->end()),
              (std::set<std::string>{"data.txt", "sub", "link", "dangling"}));
    struct Case {
        std::string name;
        bool exists;
        bool is_directory;
        std::uint64_t size_bytes;
    };
    const Case cases[] = {
        {"data.txt", true, false, 5}, {"sub", true, true, 0},       {".", true, true, 0},
        {"link", true, false, 5},     {"dangling", true, false, 4}, {"missing", false, false, 0},
    };
    const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    for (const Case& c : cases) {
        const EntryDetails details = listing->details_of(c.name);
        EXPECT_EQ(details.exists, c.exists) << c.name;
        EXPECT_EQ(details.is_directory, c.is_directory) << c.name;
        EXPECT_EQ(details.size_bytes, c.size_bytes) << c.name;
        if (c.exists) {
            EXPECT_NEAR(static_cast<double>(details.modified_s), static_cast<double>(now), 600)
                << c.name;
        }
    }
    EXPECT_GT(listing->volume().bytes_free, 0U);
}

// Sets the time zone while it lives.
class TimeZone {
  public:
    explicit TimeZone(const char* zone) {
        if (const char* before = std::getenv("TZ")) {
            before_ = before;
        }
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~TimeZone() {
        if (before_) {
            ::setenv("TZ", before_->c_str(), 1);
        } else {
            ::unsetenv("TZ");
        }
        ::tzset();
    }
    TimeZone(const TimeZone&) = delete;
    TimeZone& operator=(const TimeZone&) = delete;

  private:
    std::optional<std::string> before_;
};

TEST(PosixDirectoryHost, TellsTimesInTheLocalTimeZone) {
    constexpr std::int64_t june_morning_utc = 1717232700;  // 2024-06-01 09:05 UTC
    platform::dos::PosixDirectoryHost host;
    {
        const TimeZone utc("UTC0");
        EXPECT_EQ(host.local_time(june_morning_utc), (LocalTime{2024, 6, 1, 9, 5}));
    }
    {
        const TimeZone five_hours_west("XST5");
        EXPECT_EQ(host.local_time(june_morning_utc), (LocalTime{2024, 6, 1, 4, 5}));
        EXPECT_EQ(host.local_time(0), (LocalTime{1969, 12, 31, 19, 0}));
    }
}

}  // namespace
