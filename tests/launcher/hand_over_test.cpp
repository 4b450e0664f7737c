// Command run and program start over the in-memory process control: the command
// text's limit, handing the machine back and taking it back, the resolution and
// examination before the release, and the ends of a load that fails after it.
#include <gtest/gtest.h>

#include "launcher/load_failure.hpp"
#include "launcher_fixture.hpp"

namespace {

using common::ErrorNumber;
using common::dos::LoadFailure;
using test_support::Journal;
using test_support::LauncherFixture;
using test_support::report_of;

TEST(CommandRun, HandsBackRunsAndTakesBackInThatOrder) {
    LauncherFixture f;
    f.system.environment_entries = {"COMSPEC=/bin/interpreter"};
    f.run([&] {
        f.journal.clear();
        f.hand_over.command_run("dir  > temp.");
        f.runtime.end_of_run();
    });
    const Journal want{
        "restore break", "restore handlers", "run /bin/interpreter [/C dir  > temp.]",
        "ignore pipe",   "install handlers", "break off"};
    EXPECT_EQ(Journal(f.journal.begin(), f.journal.begin() + 6), want);
}

// The interpreter's failure reaches standard error as the process control
// words it; the launcher's own refusal of a command line names the line.
TEST(CommandRun, FailuresAreReportedAfterTheMachineIsTakenBack) {
    struct Case {
        const char* name;
        std::size_t command_length;
        common::Failure run_failure;
        ErrorNumber want;
        std::string errors;
        bool started;
    };
    const common::Error missing{ErrorNumber::illegal_function_call, "COMSPEC /x",
                                "No such file or directory"};
    const Case cases[] = {
        {"125 characters", 125, std::nullopt, ErrorNumber::illegal_function_call,
         "kaldover: " + std::string(125, 'x') + ": Command line over 124 characters\n", false},
        {"no memory", 3, common::Error{ErrorNumber::out_of_memory, "COMSPEC /x", "no room"},
         ErrorNumber::out_of_memory, "kaldover: COMSPEC /x: no room\n", true},
        {"missing interpreter", 3, missing, ErrorNumber::illegal_function_call,
         "kaldover: COMSPEC /x: No such file or directory\n", true},
    };
    for (const Case& c : cases) {
        LauncherFixture f;
        f.system.run_failure = c.run_failure;
        const auto run =
            f.run([&] { f.hand_over.command_run(std::string(c.command_length, 'x')); });
        EXPECT_EQ(run.exit_status, 1) << c.name;
        EXPECT_EQ(run.output.rfind(report_of(c.want), 0), 0U) << c.name << run.output;
        EXPECT_EQ(f.console.errors, c.errors) << c.name;
        const auto ran = std::find_if(f.journal.begin(), f.journal.end(),
                                      [](const std::string& e) { return e.starts_with("run "); });
        EXPECT_EQ(ran != f.journal.end(), c.started) << c.name;
        if (c.started) {
            EXPECT_LT(f.position_of("break off"), f.position_of("write")) << c.name;
        }
    }
}

// Started as a launcher's interpreter (the marker of a command run in its
// environment), the launcher would run that interpreter again, and it this
// launcher, without end: it runs none, while the machine is still its own.
TEST(CommandRun, ALauncherRunAsAnInterpreterRunsNone) {
    LauncherFixture f;
    f.system.environment_entries = {"COMSPEC=/x/wrapper", "KALDOVER_COMMAND_RUN=1"};
    const auto run = f.run([&] {
        f.journal.clear();
        f.hand_over.command_run("dir  > temp.");
    });
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(run.output.rfind(report_of(ErrorNumber::illegal_function_call), 0), 0U) << run.output;
    EXPECT_EQ(f.console.errors,
              "kaldover: COMSPEC /x/wrapper: Leads back to a launcher (it would start itself "
              "without end)\n");
    EXPECT_EQ(f.journal.front(), "write") << "nothing handed back or run before the report";
    EXPECT_FALSE(std::any_of(f.journal.begin(), f.journal.end(),
                             [](const std::string& e) { return e.starts_with("run "); }));
}

TEST(CommandRun, A124CharacterCommandIsRun) {
    LauncherFixture f;
    f.run([&] {
        f.hand_over.command_run(std::string(124, 'x'));
        f.runtime.end_of_run();
    });
    EXPECT_TRUE(f.journal_has("run \\COMMAND.COM [/C " + std::string(124, 'x') + "]"));
}

TEST(ProgramStart, ExaminesBeforeTheReleaseAndLoadsAfterIt) {
    LauncherFixture f;
    const auto run = f.run([&] { f.hand_over.program_start("data01"); });
    EXPECT_EQ(run.program, "C:\\WORK\\DATA01.EXE");
    EXPECT_LT(f.position_of("examine C:\\WORK\\DATA01.EXE"), f.position_of("restore break"));
    EXPECT_LT(f.position_of("restore handlers"), f.position_of("load C:\\WORK\\DATA01.EXE"));
}

TEST(ProgramStart, FailuresBeforeTheReleaseAreFatalErrorsWithTheLauncherIntact) {
    // The examination's failure names the file as the process control found
    // it; a name refused before it is named as the program wrote it.
    struct Case {
        const char* name;
        std::string file_name;
        std::optional<common::Text> current_directory;
        ErrorNumber want;
        std::string errors;
    };
    const Case cases[] = {
        {"missing", "data03.exe", "WORK", ErrorNumber::file_not_found,
         "kaldover: missing.exe: No such file or directory\n"},
        {"wildcard", "data0?.exe", "WORK", ErrorNumber::bad_file_name,
         "kaldover: data0?.exe: Bad file name\n"},
        {"directory unreadable", "data01.exe", std::nullopt, ErrorNumber::device_unavailable,
         "kaldover: data01.exe: Device unavailable\n"},
        {"\".\" names the directory, no program", ".", "WORK", ErrorNumber::bad_file_name,
         "kaldover: .: Bad file name\n"},
        {"an empty base", ".exe", "WORK", ErrorNumber::bad_file_name,
         "kaldover: .exe: Bad file name\n"},
    };
    for (const Case& c : cases) {
        LauncherFixture f;
        f.system.current = c.current_directory;
        const auto run = f.run([&] {
            f.journal.clear();
            f.hand_over.program_start(c.file_name);
        });
        EXPECT_EQ(run.exit_status, 1) << c.name;
        EXPECT_EQ(run.output.rfind(report_of(c.want), 0), 0U) << c.name << run.output;
        EXPECT_EQ(f.console.errors, c.errors) << c.name;
        // Nothing was closed or handed back before the report was written.
        EXPECT_EQ(f.journal.front(),
                  c.want == ErrorNumber::file_not_found ? "examine C:\\WORK\\DATA03.EXE" : "write")
            << c.name;
        EXPECT_LT(f.position_of("write"), f.position_of("restore break")) << c.name;
    }
}

TEST(ProgramStart, ALoadThatFailsAfterTheReleaseEndsWithItsOwnCode) {
    struct Case {
        std::string output;
        LoadFailure failure;
        int exit_code;
    };
    const Case cases[] = {
        {"", LoadFailure::program_too_large, 8},
        {"\r\nrun-time error R6005\r\n- not enough memory on exec\r\n",
         LoadFailure::not_enough_memory, 255},
        {"\r\nrun-time error R6006\r\n- bad format on exec\r\n", LoadFailure::bad_format, 255},
        {"\r\nrun-time error R6007\r\n- bad environment on exec\r\n", LoadFailure::bad_environment,
         255},
    };
    for (const Case& c : cases) {
        LauncherFixture f;
        f.system.load_failure = c.failure;
        const auto run = f.run([&] { f.hand_over.program_start("data01.exe"); });
        EXPECT_EQ(run.exit_status, c.exit_code) << c.output;
        EXPECT_EQ(run.output, c.output);
        EXPECT_EQ(f.console.errors, "kaldover: data01.exe: load refused\n");
        EXPECT_LT(f.position_of("restore break"), f.position_of("load C:\\WORK\\DATA01.EXE"));
        // The release put SIGPIPE back as it was; the message is written with it
        // ignored again, so that a closed pipe loses the text and not the code.
        const auto load = f.journal.begin() + f.position_of("load C:\\WORK\\DATA01.EXE");
        ASSERT_NE(load, f.journal.end());
        const Journal after_load(load + 1, f.journal.end());
        EXPECT_EQ(after_load, (Journal{"ignore pipe", "write", "write error",
                                       "exit " + std::to_string(c.exit_code)}))
            << c.output;
    }
}

}  // namespace
