// The interpreter's command lines: the argument text it is started with, and a
// line split into its command word, arguments and output redirection.
#include "doscmd/command_line.hpp"

#include <gtest/gtest.h>

namespace {

using doscmd::CommandLine;
using doscmd::Redirection;

TEST(DoscmdCommandLine, SplitsCommandArgumentsAndRedirection) {
    struct Case {
        std::string line;
        CommandLine want;
    };
    const Case cases[] = {
        {"dir  > temp.", {"dir", {}, Redirection{"temp.", false}}},
        {"dir>temp.", {"dir", {}, Redirection{"temp.", false}}},
        {"DIR >>out.txt", {"DIR", {}, Redirection{"out.txt", true}}},
        {"dir *.exe > a > b", {"dir", {"*.exe"}, Redirection{"b", false}}},
        {"dir/w", {"dir", {"/w"}, std::nullopt}},
        {"  dir   x  y ", {"dir", {"x", "y"}, std::nullopt}},
        {"dir >", {"dir", {}, Redirection{"", false}}},
        {"", {"", {}, std::nullopt}},
        {"foo | bar", {"foo", {"|", "bar"}, std::nullopt}},
        // A target is a DOS path: a "/" in it is a separator, never a switch.
        {"dir > /tmp/x", {"dir", {}, Redirection{"/tmp/x", false}}},
        {"dir>notes.txt/copy", {"dir", {}, Redirection{"notes.txt/copy", false}}},
        {"dir/w >>C:/a\\b.txt /p", {"dir", {"/w", "/p"}, Redirection{"C:/a\\b.txt", true}}},
        {"dir > sub/out.txt|more", {"dir", {"|", "more"}, Redirection{"sub/out.txt", false}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(doscmd::parse_command_line(c.line), c.want) << c.line;
    }
}

TEST(DoscmdCommandLine, ArgumentTextWithSlashC) {
    EXPECT_EQ(doscmd::command_of("/C dir  > temp."), "dir  > temp.");
    EXPECT_EQ(doscmd::command_of("/c dir"), "dir");
    EXPECT_EQ(doscmd::command_of("  /Cdir"), "dir");
    EXPECT_EQ(doscmd::command_of(""), std::nullopt);
    EXPECT_EQ(doscmd::command_of("dir"), std::nullopt);
    EXPECT_TRUE(doscmd::is_command("Dir", "DIR"));
    EXPECT_FALSE(doscmd::is_command("dirx", "DIR"));
}

}  // namespace
