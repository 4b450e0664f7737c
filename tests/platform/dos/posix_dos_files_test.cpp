// The programs' files on a real directory: names found by their 8.3 names, the
// listing read only from a regular file, the state file created without
// following a link, records read with missing bytes as zero, and the errors of a
// delete.
#include "platform/dos/posix_dos_files.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "temp_directory.hpp"

namespace {

using common::ErrorNumber;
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

// The listing decides which program starts: only the directory's own regular
// file is read, never what a link points to (a foreign file, or /dev/zero that
// never ends), nor a FIFO or a socket.
TEST(PosixDosFiles, LineInputReadsOnlyARegularFileNotThroughALink) {
    struct Case {
        const char* name;
        std::function<void(const TempDirectory&)> make_temp;
    };
    const Case cases[] = {
        {"a link to a regular file",
         [](const TempDirectory& d) {
             d.write("foreign", "KALDOVER SWP\r\n");
             std::filesystem::create_symlink(d / "foreign", d / "temp");
         }},
        {"a link to /dev/zero",
         [](const TempDirectory& d) { std::filesystem::create_symlink("/dev/zero", d / "temp"); }},
        {"a link to a directory",
         [](const TempDirectory& d) { std::filesystem::create_symlink(d.path(), d / "temp"); }},
        {"a FIFO",
         [](const TempDirectory& d) { ASSERT_EQ(::mkfifo((d / "temp").c_str(), 0600), 0); }},
        {"a socket",
         [](const TempDirectory& d) {
             const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             const std::string path = d / "temp";
             ASSERT_LT(path.size(), sizeof address.sun_path);
             path.copy(address.sun_path, path.size());
             ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
             ::close(fd);
         }},
    };
    for (const Case& c : cases) {
        TempDirectory dir;
        const WorkingDirectory inside(dir.path());
        c.make_temp(dir);
        const std::set<std::string> before = dir.entries();
        platform::dos::PosixDosFiles files;
        const auto opened = files.open_for_line_input("temp.");
        EXPECT_EQ(opened.ok() ? ErrorNumber::none : opened.error(),
                  ErrorNumber::path_file_access_error)
            << c.name;
        EXPECT_EQ(dir.entries(), before) << c.name;
    }
}

// The listing decides which program starts: only a file that no other user
// could have written, or put in its place, is read. The refused file stays as
// it is, and nothing is read from it.
TEST(PosixDosFiles, LineInputReadsOnlyTheUsersOwnFile) {
    struct Case {
        std::string name;
        std::function<void(const TempDirectory&)> prepare;
        std::string reason;  // empty: read
    };
    const auto mode = [](unsigned directory_mode, unsigned file_mode) {
        return [directory_mode, file_mode](const TempDirectory& d) {
            std::filesystem::permissions(d / "temp", std::filesystem::perms(file_mode));
            std::filesystem::permissions(d.path(), std::filesystem::perms(directory_mode));
        };
    };
    const std::string other_users_may_change = "Lies in a directory that other users may change";
    std::vector<Case> cases = {
        {"mode 0644 in a directory of mode 0700", mode(0700, 0644), ""},
        {"read-only", mode(0700, 0444), ""},
        {"a hard link",
         [](const TempDirectory& d) { std::filesystem::create_hard_link(d / "temp", d / "other"); },
         "Has other links (a hard link)"},
        // The user's own group: with private user groups, the user alone.
        {"writable by the user's own group", mode(0700, 0664), ""},
        {"writable by others", mode(0700, 0646), "May be written by other users"},
        {"in a directory that everyone may change", mode(0777, 0644), other_users_may_change},
        {"in a directory that others may change", mode(0703, 0644), other_users_may_change},
        {"in a sticky directory that everyone may write (as /tmp)", mode(01777, 0644), ""},
        {"in a directory that the user's own group may change", mode(0770, 0644), ""},
    };
    if (::geteuid() == 0) {
        cases.push_back({"another user's file",
                         [](const TempDirectory& d) {
                             ASSERT_EQ(::chown((d / "temp").c_str(), 65534, 65534), 0);
                         },
                         "Is another user's file"});
        cases.push_back({"writable by another group",
                         [&mode](const TempDirectory& d) {
                             ASSERT_EQ(::chown((d / "temp").c_str(), 0, 65534), 0);
                             mode(0700, 0664)(d);
                         },
                         "May be written by other users"});
        cases.push_back({"in a directory that another group may change",
                         [&mode](const TempDirectory& d) {
                             ASSERT_EQ(::chown(d.path().c_str(), 0, 65534), 0);
                             mode(0770, 0644)(d);
                         },
                         other_users_may_change});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDirectory dir;
        const WorkingDirectory inside(dir.path());
        dir.write("temp", "listing\r\n");
        c.prepare(dir);
        platform::dos::PosixDosFiles files;
        auto opened = files.open_for_line_input("temp.");
        if (c.reason.empty()) {
            ASSERT_TRUE(opened.ok()) << opened.failure().reason;
            EXPECT_EQ(opened.value()->read_line(80).value(), "listing");
        } else {
            ASSERT_FALSE(opened.ok());
            EXPECT_EQ(opened.failure().number, ErrorNumber::path_file_access_error);
            EXPECT_EQ(opened.failure().object, "temp");
            EXPECT_EQ(opened.failure().reason, c.reason);
        }
        EXPECT_EQ(dir.read("temp"), "listing\r\n");
    }
}

// What is removed is the file that was read: one put in its place meanwhile
// stays.
TEST(PosixDosFiles, DeleteRemovesOnlyTheFileThatLineInputRead) {
    TempDirectory dir;
    const WorkingDirectory inside(dir.path());
    dir.write("temp", "listing\r\n");
    platform::dos::PosixDosFiles files;
    ASSERT_TRUE(files.open_for_line_input("temp.").ok());
    dir.write("replacement", "another file\r\n");
    std::filesystem::rename(dir / "replacement", dir / "temp");
    const common::Failure refused = files.delete_file("temp.");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->number, ErrorNumber::path_file_access_error);
    EXPECT_EQ(refused->reason, "Is no longer the file that was read");
    EXPECT_EQ(dir.read("temp"), "another file\r\n");
    ASSERT_TRUE(files.open_for_line_input("temp.").ok());
    EXPECT_EQ(files.delete_file("temp."), std::nullopt);
    EXPECT_FALSE(dir.has("temp"));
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

// The DOS read-only attribute is the owner's write bit; removing such a file is
// refused for everyone, root included (these tests may run as root), and the
// file stays. A link is removed, whatever it points to.
TEST(PosixDosFiles, DeleteRefusesAReadOnlyFile) {
    struct Case {
        unsigned mode;
        bool removed;
    };
    const Case cases[] = {{0444, false}, {0466, false}, {0000, false}, {0200, true}, {0644, true}};
    for (const Case& c : cases) {
        TempDirectory dir;
        const WorkingDirectory inside(dir.path());
        dir.write("temp", "stale");
        std::filesystem::permissions(dir / "temp", std::filesystem::perms(c.mode));
        platform::dos::PosixDosFiles files;
        const common::Failure failure = files.delete_file("temp.");
        EXPECT_EQ(failure ? failure->number : ErrorNumber::none,
                  c.removed ? ErrorNumber::none : ErrorNumber::path_file_access_error)
            << std::oct << c.mode;
        EXPECT_EQ(dir.has("temp"), !c.removed) << std::oct << c.mode;
    }
    TempDirectory dir;
    const WorkingDirectory inside(dir.path());
    dir.write("target", "x");
    std::filesystem::permissions(dir / "target", std::filesystem::perms(0444));
    std::filesystem::create_symlink(dir / "target", dir / "temp");
    platform::dos::PosixDosFiles files;
    EXPECT_EQ(files.delete_file("temp."), std::nullopt);
    EXPECT_EQ(dir.entries(), (std::set<std::string>{"target"}));
}

// What a failure says for the line on standard error: the entry's own host
// name, the lower-case name a missing file would be made under, or the name as
// written when it is no DOS name; and the host's reason, or none.
TEST(PosixDosFiles, AFailureNamesTheFileAndTheHostsReason) {
    TempDirectory dir;
    const WorkingDirectory inside(dir.path());
    std::filesystem::create_directory(dir / "Listing");
    std::filesystem::create_symlink(dir / "nowhere", dir / "KALDOVER.SWP");
    dir.write("Short.Txt", "one line");
    dir.write("LOCKED", "x");
    std::filesystem::permissions(dir / "LOCKED", std::filesystem::perms(0444));
    platform::dos::PosixDosFiles files;
    const auto line_past_the_end = [&]() -> common::Error {
        auto opened = files.open_for_line_input("short.txt");
        EXPECT_TRUE(opened.ok());
        EXPECT_TRUE(opened.value()->read_line(80).ok());
        return opened.value()->read_line(80).failure();
    };
    struct Case {
        const char* name;
        common::Error got;
        common::Error want;
    };
    const Case cases[] = {
        {"missing",
         files.open_for_line_input("TEMP.").failure(),
         {ErrorNumber::file_not_found, "temp", "No such file or directory"}},
        {"a directory",
         files.open_for_line_input("listing").failure(),
         {ErrorNumber::path_file_access_error, "Listing", "Is a directory"}},
        {"no DOS name",
         files.open_for_line_input("a*b").failure(),
         {ErrorNumber::bad_file_name, "a*b", ""}},
        {"a link to nothing",
         files.open_for_random_access("kaldover.swp", 128).failure(),
         {ErrorNumber::path_file_access_error, "KALDOVER.SWP", "Is a symbolic link"}},
        {"past the end",
         line_past_the_end(),
         {ErrorNumber::input_past_end_of_file, "Short.Txt", ""}},
        {"read-only",
         *files.delete_file("locked"),
         {ErrorNumber::path_file_access_error, "LOCKED",
          "Read-only file (no write permission for its owner)"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.got.number, c.want.number) << c.name;
        EXPECT_EQ(c.got.object, c.want.object) << c.name;
        EXPECT_EQ(c.got.reason, c.want.reason) << c.name;
    }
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
