#include "common/runtime.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "common/fatal_report.hpp"
#include "fake_runtime_services.hpp"

namespace {

using common::ErrorNumber;
using test_support::Journal;
using test_support::ProcessExit;

struct Fixture {
    Journal journal;
    test_support::FakeConsole console{journal};
    test_support::FakeProcess process{journal};
    test_support::FakeOpenFiles files{journal};
    test_support::FakeDisplayModes display{journal};
    common::Runtime runtime{common::kaldover_module_name, {console, process, &files, &display}};

    template <typename Body>
    int run(Body body) {
        try {
            body();
        } catch (const ProcessExit& exit) {
            return exit.status;
        }
        ADD_FAILURE() << "the run did not end";
        return -1;
    }
    [[nodiscard]] bool journal_has(const std::string& entry) const {
        return std::find(journal.begin(), journal.end(), entry) != journal.end();
    }
};

TEST(StartUp, ChecksVersionAndMemoryBeforeTheProgramRuns) {
    struct Case {
        const char* name;
        common::DosVersion version;
        bool memory_sufficient;
        bool goes_on;
        std::string_view output;
    };
    const Case cases[] = {
        {"version 1 ends silently", {1, 25}, true, false, ""},
        {"version 2.05", {2, 5}, true, false, "\r\nRequires DOS 2.10 or later\r\n"},
        {"version 2.09", {2, 9}, true, false, "\r\nRequires DOS 2.10 or later\r\n"},
        {"too little memory", {5, 0}, false, false, "\r\nOut of memory\r\n"},
        {"version 2.10", {2, 10}, true, true, ""},
        {"version 3.30", {3, 30}, true, true, ""},
        {"version 5.0", {5, 0}, true, true, ""},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.console.input_is_console = true;
        f.console.output_is_console = true;
        f.process.version = c.version;
        f.process.memory_sufficient = c.memory_sufficient;
        bool went_on = false;
        const int status = f.run([&] {
            f.runtime.start_up();
            went_on = true;
            f.runtime.end_of_run();
        });
        EXPECT_EQ(went_on, c.goes_on) << c.name;
        EXPECT_EQ(status, c.goes_on ? 0 : 1) << c.name;
        EXPECT_EQ(f.console.output, c.output) << c.name;
        EXPECT_FALSE(f.journal_has("key")) << c.name << ": no key wait after start-up";
        if (!c.goes_on) {
            EXPECT_FALSE(f.journal_has("break off")) << c.name;
            EXPECT_TRUE(f.journal_has("release")) << c.name << ": the display not let go";
            EXPECT_EQ(f.journal.back(), "exit 1") << c.name;
            EXPECT_EQ(f.journal[f.journal.size() - 2], "restore handlers") << c.name;
        }
    }
}

TEST(FatalError, ReportsThenRunsTheEndOfRunSequenceInOrder) {
    Fixture f;
    f.console.input_is_console = true;
    f.console.output_is_console = true;
    f.display.used = true;
    const int status = f.run([&] {
        f.runtime.start_up();
        f.display.mode = common::graphics_mode_320x200;
        f.journal.clear();
        f.runtime.fatal({ErrorNumber::file_not_found, "data01.exe", "No such file or directory"},
                        {0x1234, 0x0056});
    });
    EXPECT_EQ(status, 1);
    EXPECT_EQ(f.console.output,
              "\r\nFile not found in module KALDOVER at address 1234:0056\r\n"
              "\r\nHit any key to return to system\r\n");
    EXPECT_EQ(f.console.errors, "kaldover: data01.exe: No such file or directory\n");
    EXPECT_EQ(f.runtime.error_number(), ErrorNumber::file_not_found);
    // The display lets go before the report; both lines come before the key wait.
    const Journal want{"release", "write",      "write error",   "close files",      "write", "key",
                       "write",   "set mode 3", "restore break", "restore handlers", "exit 1"};
    EXPECT_EQ(f.journal, want);
    EXPECT_EQ(f.console.last_pause, common::closing_key_wait_pause);
}

TEST(FatalError, KeyWaitOnlyWhenBothHandlesAreTheConsole) {
    struct Case {
        bool input_is_console;
        bool output_is_console;
        bool waits;
    };
    const Case cases[] = {
        {true, true, true}, {true, false, false}, {false, true, false}, {false, false, false}};
    for (const Case& c : cases) {
        Fixture f;
        f.console.input_is_console = c.input_is_console;
        f.console.output_is_console = c.output_is_console;
        const int status = f.run([&] {
            f.runtime.start_up();
            f.runtime.fatal(ErrorNumber::input_past_end_of_file);
        });
        EXPECT_EQ(status, 1);
        EXPECT_EQ(f.journal_has("key"), c.waits)
            << "input " << c.input_is_console << " output " << c.output_is_console;
    }
}

// The helpers for an operation's result: the value goes on to the program; a
// failure is the fatal error of its number at the call site the caller passed
// on, not at a line of the helper.
TEST(FatalError, AFailedResultIsReportedAtTheCallersOwnCall) {
    const common::CallSite caller{"launcher_flow.cpp", 0x42};
    Fixture succeeding;
    int value = 0;
    const int status = succeeding.run([&] {
        succeeding.runtime.start_up();
        value = succeeding.runtime.value_or_fatal(common::Result<int>(7), caller);
        succeeding.runtime.fatal_on_failure(std::nullopt, caller);
        succeeding.runtime.end_of_run();
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(value, 7);
    EXPECT_EQ(succeeding.console.output, "");
    EXPECT_EQ(succeeding.console.errors, "");

    struct Case {
        const char* name;
        void (*operation)(common::Runtime&, common::CallSite);
    };
    // What the failure says about itself reaches standard error.
    const common::Error failure{ErrorNumber::bad_file_name, "a*b", "no DOS name"};
    const Case cases[] = {
        {"a result without its value",
         [](common::Runtime& runtime, common::CallSite at) {
             (void)runtime.value_or_fatal(common::Result<int>(common::Error{
                                              ErrorNumber::bad_file_name, "a*b", "no DOS name"}),
                                          at);
         }},
        {"a failure",
         [](common::Runtime& runtime, common::CallSite at) {
             runtime.fatal_on_failure(
                 common::Error{ErrorNumber::bad_file_name, "a*b", "no DOS name"}, at);
         }},
    };
    for (const Case& c : cases) {
        Fixture f;
        const int failed_status = f.run([&] {
            f.runtime.start_up();
            c.operation(f.runtime, caller);
            f.runtime.end_of_run();
        });
        EXPECT_EQ(failed_status, 1) << c.name;
        EXPECT_EQ(f.console.output,
                  common::fatal_report_text(ErrorNumber::bad_file_name,
                                            common::kaldover_module_name, caller.location()))
            << c.name;
        EXPECT_EQ(f.console.errors, common::diagnostic_line(common::kaldover_module_name, failure))
            << c.name;
    }
}

TEST(EndOfRun, NormalEndNeverWaitsAndExitsZero) {
    Fixture f;
    f.console.input_is_console = true;
    f.console.output_is_console = true;
    const int status = f.run([&] {
        f.runtime.start_up();
        f.runtime.end_of_run();
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(f.console.output, "");
    EXPECT_EQ(std::count(f.journal.begin(), f.journal.end(), "release"), 1);
    EXPECT_LT(std::find(f.journal.begin(), f.journal.end(), "release"),
              std::find(f.journal.begin(), f.journal.end(), "close files"))
        << "the display lets go before the end-of-run sequence";
    EXPECT_TRUE(f.journal_has("close files"));
    EXPECT_TRUE(f.journal_has("restore break"));
    EXPECT_FALSE(f.journal_has("key"));
}

TEST(EndOfRun, DisplayIsSetBackOnlyWhenUsedAndChanged) {
    struct Case {
        const char* name;
        bool used;
        common::DisplayMode left_behind;
        bool sets_mode;
    };
    const Case cases[] = {
        {"unused", false, common::graphics_mode_320x200, false},
        {"used, same mode", true, common::text_mode_80x25, false},
        {"used, graphics left", true, common::graphics_mode_320x200, true},
        {"used, 40 columns left", true, common::text_mode_40x25, true},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.run([&] {
            f.runtime.start_up();
            f.display.used = c.used;
            f.display.mode = c.left_behind;
            f.runtime.end_of_run();
        });
        EXPECT_EQ(f.journal_has("set mode 3"), c.sets_mode) << c.name;
    }
}

TEST(CleanUp, PutsEverythingBackWithoutEndingTheProcess) {
    Fixture f;
    f.run([&] {
        f.runtime.start_up();
        f.journal.clear();
        f.runtime.clean_up();
        const Journal want{"close files", "restore break", "restore handlers"};
        EXPECT_EQ(f.journal, want);
        f.runtime.end_of_run();
    });
}

TEST(ProcessorTrap, BecomesAFatalError) {
    Fixture f;
    const int status = f.run([&] {
        f.runtime.start_up();
        ASSERT_NE(f.process.trap, nullptr);
        f.process.trap(ErrorNumber::division_by_zero);
    });
    EXPECT_EQ(status, 1);
    EXPECT_EQ(f.console.output.rfind("\r\nDivision by zero in module KALDOVER at address ", 0), 0U);
    EXPECT_EQ(f.console.errors, "kaldover: Division by zero\n");
}

}  // namespace
