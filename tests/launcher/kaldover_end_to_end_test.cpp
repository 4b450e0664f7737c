// The real kaldover with the real doscmd in temporary directories, and stand-in
// programs as data01.exe and data02.exe that record how they were started.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "child_process.hpp"
#include "end_to_end.hpp"
#include "ignored_signals.hpp"
#include "temp_directory.hpp"

namespace {

using test_support::parse_record;
using test_support::RunResult;
using test_support::TempDirectory;

const std::vector<std::string> base_environment = {"PATH=/usr/bin:/bin", "LANG=C",
                                                   "STAND_IN_STATUS=23"};
const std::string report_start = "\r\nFile not found in module KALDOVER at address ";

// Each run has its own output pipe: only the kind of descriptor counts.
std::vector<std::string> without_pipe_numbers(std::vector<std::string> descriptors) {
    for (std::string& descriptor : descriptors) {
        const std::size_t pipe = descriptor.find(" pipe:[");
        if (pipe != std::string::npos) {
            descriptor.resize(pipe + 5);
        }
    }
    return descriptors;
}

struct Kaldover {
    TempDirectory dir{"kaldover-e2e"};

    Kaldover() {
        dir.install(test_support::stand_in_program, "data01.exe");
        dir.install(test_support::stand_in_program, "data02.exe");
    }

    [[nodiscard]] RunResult run(std::vector<std::string> arguments = {},
                                std::vector<std::string> environment = base_environment) const {
        arguments.insert(arguments.begin(), test_support::kaldover_program);
        return test_support::run_program(
            {.argv = arguments, .environment = environment, .working_directory = dir.path()});
    }
};

TEST(KaldoverEndToEnd, WithoutStateFileStartsDataOneWithTheLaunchersArgumentsAndEnvironment) {
    Kaldover k;
    const std::vector<std::string> arguments = {"one", "two words", "", "  ", "last"};
    const RunResult result = k.run(arguments);
    ASSERT_FALSE(result.timed_out);
    EXPECT_EQ(result.exit_status, 23) << "the started program's exit code\n" << result.output;
    const auto record = parse_record(result.output);
    EXPECT_EQ(record.program, "data01.exe");
    EXPECT_EQ(record.arguments, arguments);
    EXPECT_EQ(record.environment, base_environment);
    EXPECT_EQ(record.working_directory, k.dir.path());
    EXPECT_EQ(record.ignored_signals &
                  ((1ULL << (SIGINT - 1)) | (1ULL << (SIGQUIT - 1)) | (1ULL << (SIGPIPE - 1))),
              0U)
        << "dispositions put back before the hand-over";
    EXPECT_EQ(k.dir.entries(), (std::set<std::string>{"data01.exe", "data02.exe"}))
        << "the listing is deleted";

    // The same stand-in started directly has the same descriptors: none of the
    // launcher's stayed open.
    const auto direct = test_support::run_program({.argv = {k.dir / "data01.exe"},
                                                   .environment = base_environment,
                                                   .working_directory = k.dir.path()});
    EXPECT_EQ(without_pipe_numbers(record.descriptors),
              without_pipe_numbers(parse_record(direct.output).descriptors));
}

TEST(KaldoverEndToEnd, TheResumeCodeChoosesTheProgramInAnyLetterCaseOfTheStateFile) {
    struct Case {
        std::string host_name;
        std::string bytes;
        std::string want;
    };
    const Case cases[] = {
        {"KALDOVER.SWP", std::string("\xEC\x03", 2), "data02.exe"},
        {"kaldover.swp", std::string("\x70\x17", 2), "data01.exe"},
        {"Kaldover.Swp", std::string("\xD0\x07", 2), "data02.exe"},
        {"KALDOVER.SWP", std::string("\x0C", 1), "data02.exe"},
        {"KALDOVER.SWP", "", "data01.exe"},
        {"KALDOVER.SWP", std::string("\x0C\x80", 2), "data01.exe"},
        {"KALDOVER.SWP", std::string("\x0C\x00", 2) + std::string(500, '\xFF'), "data02.exe"},
        {"kaldover.swp.bak", std::string("\xEC\x03", 2), "data01.exe"},
        {"KALDOVERX.SWP", std::string("\xEC\x03", 2), "data01.exe"},
    };
    for (const Case& c : cases) {
        Kaldover k;
        k.dir.write(c.host_name, c.bytes);
        const RunResult result = k.run();
        EXPECT_EQ(result.exit_status, 23) << c.host_name << "\n" << result.output;
        EXPECT_EQ(parse_record(result.output).program, c.want) << c.host_name;
        EXPECT_EQ(k.dir.read(c.host_name), c.bytes) << "state file unchanged";
        EXPECT_EQ(k.dir.entries(), (std::set<std::string>{"data01.exe", "data02.exe", c.host_name}))
            << c.host_name;
    }
}

// The listing, the state file and the program are found from one read of the
// directory after DIR: where each name has a twin in letter case, the entry
// that bears it is the one DIR wrote into, read and deleted, the state file
// read and the program started; the twins stay as they were.
TEST(KaldoverEndToEnd, AmongTwinsInLetterCaseEveryNameIsTheEntryThatBearsIt) {
    struct Case {
        std::string name;
        std::vector<std::pair<std::string, std::string>> files;  // host name, bytes
        std::string listing;  // the stale file that is the listing; empty: a new "temp"
        std::string want_program;
    };
    const std::string code_1004("\xEC\x03", 2);
    const std::string code_0("\x00\x00", 2);
    const Case cases[] = {
        {"a stale TEMP", {{"TEMP", "stale"}}, "TEMP", "data01.exe"},
        {"Temp and temp",
         {{"Temp", "stale"}, {"temp", "the other twin"}, {"KALDOVER.SWP", code_1004}},
         "Temp",
         "data02.exe"},
        {"Kaldover.Swp and kaldover.swp",
         {{"Kaldover.Swp", code_1004}, {"kaldover.swp", code_0}, {"kaldover.swp.bak", code_0}},
         "",
         "data02.exe"},
        {"DATA02.EXE and data02.exe", {{"KALDOVER.SWP", code_1004}}, "", "DATA02.EXE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Kaldover k;
        for (const auto& [name, bytes] : c.files) {
            k.dir.write(name, bytes);
        }
        if (c.want_program == "DATA02.EXE") {
            k.dir.install(test_support::stand_in_program, "DATA02.EXE");
        }
        std::set<std::string> want_entries = k.dir.entries();
        want_entries.erase(c.listing);
        const RunResult result = k.run();
        EXPECT_EQ(result.exit_status, 23) << result.output;
        EXPECT_EQ(parse_record(result.output).program, c.want_program);
        EXPECT_EQ(k.dir.entries(), want_entries);
        for (const auto& [name, bytes] : c.files) {
            if (name != c.listing) {
                EXPECT_EQ(k.dir.read(name), bytes) << name;
            }
        }
    }
}

TEST(KaldoverEndToEnd, TheInterpreterGetsTheFifteenCharacterArgumentText) {
    Kaldover k;
    k.dir.install(test_support::stand_in_program, "recorder");
    std::vector<std::string> environment = base_environment;
    environment.push_back("COMSPEC=" + (k.dir / "recorder"));
    environment.push_back("STAND_IN_RECORD=" + (k.dir / "record.txt"));
    const RunResult result = k.run({"ignored"}, environment);
    // The recorder writes no listing, so the launcher then misses it.
    EXPECT_EQ(result.output.rfind(report_start, 0), 0U) << result.output;
    const auto record = parse_record(k.dir.read("record.txt"));
    EXPECT_EQ(record.program, "recorder");
    ASSERT_EQ(record.arguments.size(), 1U);
    EXPECT_EQ(record.arguments[0], "/C dir  > temp.");
    EXPECT_EQ(record.arguments[0].size(), 15U);
    // The launcher's environment, and the marker that stops a launcher run as
    // its interpreter from running its own.
    std::vector<std::string> interpreter_environment = environment;
    interpreter_environment.emplace_back("KALDOVER_COMMAND_RUN=1");
    EXPECT_EQ(record.environment, interpreter_environment);
    EXPECT_EQ(record.ignored_signals & ((1ULL << (SIGINT - 1)) | (1ULL << (SIGQUIT - 1))), 0U)
        << "Ctrl-C and Ctrl-\\ reach the interpreter";
}

// Signals ignored for the test itself and so for the launcher it starts, as a
// shell ignores SIGINT and SIGQUIT for a background job; put back at the end.
class SignalsIgnored {
  public:
    explicit SignalsIgnored(std::vector<int> signals) : signals_(std::move(signals)) {
        for (const int signal_number : signals_) {
            struct sigaction ignore {};
            ignore.sa_handler = SIG_IGN;
            sigemptyset(&ignore.sa_mask);
            struct sigaction before {};
            sigaction(signal_number, &ignore, &before);
            saved_.push_back(before);
        }
    }
    ~SignalsIgnored() {
        for (std::size_t i = 0; i < signals_.size(); ++i) {
            sigaction(signals_[i], &saved_[i], nullptr);
        }
    }
    SignalsIgnored(const SignalsIgnored&) = delete;
    SignalsIgnored& operator=(const SignalsIgnored&) = delete;

  private:
    std::vector<int> signals_;
    std::vector<struct sigaction> saved_;
};

unsigned long long signal_bit(int signal_number) {
    return 1ULL << (signal_number - 1);
}

TEST(KaldoverEndToEnd, SignalsIgnoredAtItsStartStayIgnoredInTheInterpreterAndTheProgram) {
    // Without SIGPIPE, which every test child gets at its default.
    const SignalsIgnored ignored({SIGINT, SIGQUIT, SIGHUP, SIGUSR1, SIGTERM});
    const unsigned long long inherited =
        std::stoull(test_support::ignored_signal_mask(), nullptr, 16) & ~signal_bit(SIGPIPE);
    ASSERT_EQ(inherited & signal_bit(SIGINT), signal_bit(SIGINT));

    // The interpreter: every signal ignored at the launcher's start and no other,
    // the two that the launcher ignores while it waits included.
    Kaldover interpreter_run;
    interpreter_run.dir.install(test_support::stand_in_program, "recorder");
    std::vector<std::string> environment = base_environment;
    environment.push_back("COMSPEC=" + (interpreter_run.dir / "recorder"));
    environment.push_back("STAND_IN_RECORD=" + (interpreter_run.dir / "record.txt"));
    (void)interpreter_run.run({}, environment);
    EXPECT_EQ(parse_record(interpreter_run.dir.read("record.txt")).ignored_signals, inherited)
        << "the interpreter's ignored signals";

    // The started program: the same, after the real interpreter's listing.
    Kaldover program_run;
    const RunResult result = program_run.run();
    EXPECT_EQ(result.exit_status, 23) << result.output;
    EXPECT_EQ(parse_record(result.output).ignored_signals, inherited)
        << "the started program's ignored signals";
}

TEST(KaldoverEndToEnd, ComspecAsTheEnvironmentSpellsIt) {
    struct Case {
        std::string entry;
        std::string want_output_start;  // empty: data01.exe ran
    };
    const Case cases[] = {
        {"comspec=/nonexistent/interpreter", ""},
        {"COMSPEC=C:\\NOSUCH\\COMMAND.COM", "\r\nIllegal function call in module KALDOVER"},
        {"COMSPEC=/nonexistent/interpreter", "\r\nIllegal function call in module KALDOVER"},
    };
    for (const Case& c : cases) {
        Kaldover k;
        std::vector<std::string> environment = base_environment;
        environment.push_back(c.entry);
        const RunResult result = k.run({}, environment);
        if (c.want_output_start.empty()) {
            EXPECT_EQ(parse_record(result.output).program, "data01.exe") << c.entry;
        } else {
            EXPECT_EQ(result.exit_status, 1) << c.entry;
            EXPECT_EQ(result.output.rfind(c.want_output_start, 0), 0U) << result.output;
        }
    }
}

TEST(KaldoverEndToEnd, ProgramStartOfOtherNames) {
    Kaldover k;
    const auto wildcard =
        test_support::run_program({.argv = {test_support::program_start_probe, "data0?.exe"},
                                   .environment = base_environment,
                                   .working_directory = k.dir.path()});
    EXPECT_EQ(wildcard.exit_status, 1);
    EXPECT_EQ(wildcard.output.rfind("\r\nBad file name in module KALDOVER at address ", 0), 0U)
        << wildcard.output;
    const auto without_extension =
        test_support::run_program({.argv = {test_support::program_start_probe, "DATA02"},
                                   .environment = base_environment,
                                   .working_directory = k.dir.path()});
    EXPECT_EQ(parse_record(without_extension.output).program, "data02.exe")
        << without_extension.output;
}

TEST(KaldoverEndToEnd, AProgramThatMayNotBeReadIsRefusedAccessForAnUnprivilegedUser) {
    if (::geteuid() != 0 || ::access("/usr/bin/setpriv", X_OK) != 0) {
        GTEST_SKIP() << "needs root and setpriv to run kaldover as an unprivileged user";
    }
    // The user must reach the programs too: kaldover and doscmd are copied beside
    // the directory it runs in.
    TempDirectory bin("kaldover-bin");
    bin.install(test_support::kaldover_program, "kaldover");
    bin.install(test_support::doscmd_program, "doscmd");
    std::filesystem::permissions(bin.path(), std::filesystem::perms(0755));
    // Open to everyone, as /tmp is: sticky, so that only its user can replace
    // the listing.
    Kaldover k;
    std::filesystem::permissions(k.dir.path(), std::filesystem::perms(01777));
    std::filesystem::permissions(k.dir / "data01.exe", std::filesystem::perms(0700));
    const auto result =
        test_support::run_program({.argv = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534",
                                            "--clear-groups", bin / "kaldover"},
                                   .environment = base_environment,
                                   .working_directory = k.dir.path()});
    EXPECT_EQ(result.exit_status, 1) << result.output;
    EXPECT_EQ(result.output.rfind("\r\nPath/File access error in module KALDOVER at address ", 0),
              0U)
        << result.output;
    EXPECT_FALSE(k.dir.has("temp"));
}

}  // namespace
