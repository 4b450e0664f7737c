// What the interpreter is given: the argument text formed from a command text
// and its limit, and the interpreter path from the environment.
#include "launcher/command_text.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

TEST(CommandText, ArgumentTextIsSlashCBlankAndTheCommandUpTo124Characters) {
    struct Case {
        std::string command;
        std::optional<std::string> want;  // nothing: the command is too long
    };
    const Case cases[] = {
        {"dir  > temp.", "/C dir  > temp."},  // the launcher's own: 15 characters
        {"", ""},
        {std::string(124, 'x'), "/C " + std::string(124, 'x')},  // 127 characters
        {std::string(125, 'x'), std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(launcher::argument_text(c.command), c.want) << c.command.size() << " characters";
    }
}

TEST(CommandText, InterpreterPathIsTheFirstUpperCaseComspecEntry) {
    struct Case {
        const char* name;
        std::vector<common::Text> environment;
        common::Text want;
    };
    const Case cases[] = {
        {"none", {"PATH=/bin"}, "\\COMMAND.COM"},
        {"plain", {"PATH=/bin", "COMSPEC=C:\\DOS\\COMMAND.COM"}, "C:\\DOS\\COMMAND.COM"},
        {"lower case ignored", {"comspec=/x"}, "\\COMMAND.COM"},
        {"mixed case ignored", {"ComSpec=/x"}, "\\COMMAND.COM"},
        {"not at the start", {"XCOMSPEC=/x", " COMSPEC=/y"}, "\\COMMAND.COM"},
        {"first one counts", {"COMSPEC=/a", "COMSPEC=/b"}, "/a"},
        {"value kept unchanged", {"COMSPEC= /a b=c "}, " /a b=c "},
        {"empty value", {"COMSPEC="}, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(launcher::interpreter_path(c.environment), c.want) << c.name;
    }
}

// The marker counts by its name, whatever its value; the interpreter path is
// not looked at.
TEST(CommandText, ALauncherRunAsAnInterpreterFindsTheMarkerOfTheCommandRun) {
    struct Case {
        const char* name;
        std::vector<common::Text> environment;
        bool want;
    };
    const Case cases[] = {
        {"none", {"PATH=/bin", "COMSPEC=/bin/kaldover"}, false},
        {"the marker", {"PATH=/bin", "KALDOVER_COMMAND_RUN=1"}, true},
        {"another value", {"KALDOVER_COMMAND_RUN=0"}, true},
        {"an empty value", {"KALDOVER_COMMAND_RUN="}, true},
        {"a longer name", {"KALDOVER_COMMAND_RUNS=1"}, false},
        {"no value at all", {"KALDOVER_COMMAND_RUN"}, false},
        {"lower case", {"kaldover_command_run=1"}, false},
        {"within a value", {"X=KALDOVER_COMMAND_RUN=1"}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(launcher::runs_as_interpreter(c.environment), c.want) << c.name;
    }
}

}  // namespace
