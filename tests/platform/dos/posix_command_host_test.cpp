// The interpreter's host on this system: the prompt's directory, what a
// redirection target may be opened as, on a real directory with every kind of
// entry bearing the name, and a file put back as it was found after a failed
// write.
#include "platform/dos/posix_command_host.hpp"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <map>

#include "platform/dos/descriptor.hpp"
#include "platform/dos/host_path.hpp"
#include "temp_directory.hpp"

namespace {

using common::dos::RedirectionTarget;
using platform::dos::PosixCommandHost;
using test_support::TempDirectory;

TEST(PosixCommandHost, ThePromptsDirectoryIsTheWorkingDirectoryInDosForm) {
    // "k-XXXXXX" is an 8.3 name of its own, so its DOS form is plain.
    TempDirectory dir("k");
    std::filesystem::create_directories(dir / "Long Folder Name");
    const test_support::WorkingDirectory inside(dir / "Long Folder Name");
    PosixCommandHost host;
    EXPECT_EQ(host.current_directory_dos_form(),
              platform::dos::dos_form_of_directory(dir.path()).value() + "\\LONGFO~1");
}

void make_socket(const std::string& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
}

// What a directory holds: the bytes of each file, the target of each link, the
// type of anything else.
std::map<std::string, std::string> contents(const TempDirectory& dir) {
    std::map<std::string, std::string> held;
    for (const std::string& name : dir.entries()) {
        const auto type = std::filesystem::symlink_status(dir / name).type();
        held[name] = type == std::filesystem::file_type::regular ? "file:" + dir.read(name)
                     : type == std::filesystem::file_type::symlink
                         ? "link:" + std::filesystem::read_symlink(dir / name).string()
                         : "type:" + std::to_string(static_cast<int>(type));
    }
    return held;
}

// ">" or, with `append`, ">>" into `target`.
struct Redirection {
    std::string target;
    bool append = false;
};

// What a target may be opened as, and that nothing but the file it names changes.
TEST(PosixCommandHost, RedirectionOpensOnlyARegularFileItMayWriteOrTheDevicesNulAndCon) {
    using Kind = RedirectionTarget::Kind;
    platform::dos::Descriptor fifo_reader;
    struct Case {
        std::string why;
        std::function<void(const TempDirectory&)> prepare;
        Redirection redirection;
        std::optional<Kind> want;
        std::string written = {};  // the bytes of the file opened
    };
    const auto nothing = [](const TempDirectory&) {};
    const auto read_only = [](const TempDirectory& d) {
        std::filesystem::permissions(d / "notes.txt", std::filesystem::perms(0444));
    };
    std::vector<Case> cases = {
        {"a new file is made empty", nothing, {"new.txt", false}, Kind::file},
        {"> empties a file", nothing, {"notes.txt", false}, Kind::file},
        {">> keeps it", nothing, {"notes.txt", true}, Kind::file, "notes\r\n"},
        {"a file by its DOS path", nothing, {"SUB/../NOTES.TXT", true}, Kind::file, "notes\r\n"},
        {"read-only (also for root)", read_only, {"notes.txt", false}, std::nullopt},
        {"read-only, >>", read_only, {"notes.txt", true}, std::nullopt},
        {"a directory", nothing, {"sub", false}, std::nullopt},
        {"a path that ends in a separator", nothing, {"notes.txt\\", false}, std::nullopt},
        {"a file taken for a directory", nothing, {"notes.txt/copy", false}, std::nullopt},
        // With a reader, so that an open that waited for one would take the FIFO.
        {"a FIFO",
         [&fifo_reader](const TempDirectory& d) {
             ASSERT_EQ(::mkfifo((d / "fifo").c_str(), 0666), 0);
             fifo_reader = platform::dos::Descriptor(
                 ::open((d / "fifo").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
         },
         {"fifo", false},
         std::nullopt},
        {"a socket",
         [](const TempDirectory& d) { make_socket(d / "sock"); },
         {"sock", false},
         std::nullopt},
        {"a symbolic link to a file",
         [](const TempDirectory& d) { std::filesystem::create_symlink("notes.txt", d / "link"); },
         {"link", false},
         std::nullopt},
        {"a dangling symbolic link",
         [](const TempDirectory& d) { std::filesystem::create_symlink("gone.txt", d / "link"); },
         {"link", false},
         std::nullopt},
        {"NUL", nothing, {"nul", false}, Kind::nowhere},
        {"NUL in a directory, with an extension", nothing, {"sub\\nul.txt", true}, Kind::nowhere},
        {"NUL in a directory that does not exist", nothing, {"nosuch\\nul", false}, std::nullopt},
        {"CON", nothing, {"CON", false}, Kind::console},
        {"a port", nothing, {"lpt1", false}, std::nullopt},
    };
    if (::geteuid() == 0) {
        cases.push_back({"a device node (the null device)",
                         [](const TempDirectory& d) {
                             ASSERT_EQ(
                                 ::mknod((d / "dev").c_str(), S_IFCHR | 0666, ::makedev(1, 3)), 0);
                         },
                         {"dev", false},
                         std::nullopt});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        TempDirectory dir("doscmd-redirect");
        const test_support::WorkingDirectory inside(dir.path());
        dir.write("notes.txt", "notes\r\n");
        std::filesystem::create_directory(dir / "sub");
        c.prepare(dir);
        std::map<std::string, std::string> want_held = contents(dir);

        PosixCommandHost host;
        const std::unique_ptr<RedirectionTarget> opened =
            host.open_redirection(c.redirection.target, c.redirection.append);
        ASSERT_EQ(opened ? std::optional(opened->kind()) : std::nullopt, c.want);
        if (c.want == Kind::file) {
            const std::string name =
                std::filesystem::path(
                    platform::dos::place_for_writing(c.redirection.target).value().host_path)
                    .filename();
            want_held[name] = "file:" + c.written;
        }
        EXPECT_EQ(contents(dir), want_held);
        fifo_reader.reset();
    }
}

// A file found under the name is written only when that changes nothing but
// the file itself, and only when it is no file that another user put in a
// sticky directory (as /tmp) for others to write into. Nothing changes when
// the target is refused: not the file, nor its other names.
TEST(PosixCommandHost,
     RedirectionNeverWritesThroughAHardLinkOrIntoAnotherUsersFileInAStickyDirectory) {
    struct Case {
        std::string why;
        unsigned directory_mode;
        std::function<void(const TempDirectory&)> prepare;
        bool opened;
    };
    const auto hard_link = [](const TempDirectory& d) {
        std::filesystem::create_hard_link(d / "notes.txt", d / "temp");
    };
    const auto owned_by_another_user = [](const TempDirectory& d) {
        d.write("temp", "the other user's\r\n");
        ASSERT_EQ(::chown((d / "temp").c_str(), 65534, 65534), 0);
        std::filesystem::permissions(d / "temp", std::filesystem::perms(0666));
    };
    const auto own = [](const TempDirectory& d) { d.write("temp", "stale\r\n"); };
    std::vector<Case> cases = {
        {"a hard link to another file", 0700, hard_link, false},
        {"a hard link in a sticky directory", 01777, hard_link, false},
        {"the user's own file in a sticky directory", 01777, own, true},
    };
    if (::geteuid() == 0) {
        cases.push_back(
            {"another user's file in a sticky directory", 01777, owned_by_another_user, false});
        cases.push_back({"another user's file elsewhere: root may write it", 0755,
                         owned_by_another_user, true});
    }
    for (const Case& c : cases) {
        for (const bool append : {false, true}) {
            SCOPED_TRACE(c.why + (append ? ", >>" : ", >"));
            TempDirectory dir("doscmd-redirect");
            const test_support::WorkingDirectory inside(dir.path());
            dir.write("notes.txt", "notes\r\n");
            c.prepare(dir);
            std::filesystem::permissions(dir.path(), std::filesystem::perms(c.directory_mode));
            const std::map<std::string, std::string> before = contents(dir);
            PosixCommandHost host;
            const std::unique_ptr<RedirectionTarget> opened = host.open_redirection("temp", append);
            EXPECT_EQ(opened != nullptr, c.opened);
            if (c.opened) {
                EXPECT_EQ(opened->write("listing\r\n"), std::nullopt);
                EXPECT_EQ(dir.read("temp"),
                          (append ? before.at("temp").substr(5) : "") + "listing\r\n");
            } else {
                EXPECT_EQ(contents(dir), before);
            }
        }
    }
}

// What the command wrote is undone after a failed write: the file is as found.
TEST(PosixCommandHost, UndoingARedirectionsWritesPutsTheFileBackAsItWasFound) {
    struct Case {
        bool append;
        std::string want;
    };
    for (const Case& c : {Case{false, ""}, Case{true, "notes\r\n"}}) {
        SCOPED_TRACE(c.append ? ">>" : ">");
        TempDirectory dir("doscmd-undo");
        const test_support::WorkingDirectory inside(dir.path());
        dir.write("notes.txt", "notes\r\n");
        PosixCommandHost host;
        const std::unique_ptr<RedirectionTarget> target =
            host.open_redirection("notes.txt", c.append);
        ASSERT_TRUE(target);
        EXPECT_EQ(target->write("listing\r\n"), std::nullopt);
        EXPECT_EQ(dir.read("notes.txt"), c.want + "listing\r\n");
        target->undo_writes();
        EXPECT_EQ(dir.read("notes.txt"), c.want);
    }
}

}  // namespace
