// The real `stars` with arguments: --help and --version answer on standard
// output and end the run at once, before any window is opened; every other
// argument is ignored.
#include <gtest/gtest.h>

#include <sstream>

#include "child_process.hpp"

namespace {

const std::string stars_program = STARS_PROGRAM;

// SDL's invisible driver, asked for: a run that opened its window would go on
// until killed (standard input /dev/null gives the window's keys, and none come).
const std::vector<std::string> window_environment = {"PATH=/usr/bin:/bin",
                                                     "SDL_VIDEODRIVER=offscreen"};

test_support::RunResult stars_with(const std::vector<std::string>& arguments,
                                   const std::vector<std::string>& environment,
                                   std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    std::vector<std::string> argv = {stars_program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return test_support::run_program(
        {.argv = argv, .environment = environment, .capture_errors = true, .timeout = timeout});
}

TEST(StarsArguments, HelpAndVersionAnswerOnStandardOutputWithoutAWindow) {
    const std::string version = std::string("stars ") + PROJECT_VERSION + "\n";
    struct Case {
        std::vector<std::string> arguments;
        bool help;  // else the version
    };
    const Case cases[] = {
        {{"--help"}, true},
        {{"--version"}, false},
        {{"ignored", "--version", "--help"}, false},  // the first of the two counts
        {{"--help", "--version"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.front() + " ...");
        const test_support::RunResult result = stars_with(c.arguments, window_environment);
        EXPECT_FALSE(result.timed_out) << "a window was opened";
        EXPECT_EQ(result.exit_status, 0);
        EXPECT_EQ(result.errors, "");
        if (c.help) {
            EXPECT_EQ(result.output.rfind("Usage: stars [--help | --version]\n", 0), 0U)
                << result.output;
            // The keys, both displays and the variables that choose and tell.
            for (const char* told :
                 {"+ ", "- ", "q ", "Alt+Enter", "PrintScreen", "terminal", "sixel", "kitty",
                  "braille", "DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "STARS_DISPLAY",
                  "STARS_DEBUG", "SDL_RENDER_DRIVER", "Exit status"}) {
                EXPECT_NE(result.output.find(told), std::string::npos) << told;
            }
            std::istringstream lines(result.output);
            for (std::string line; std::getline(lines, line);) {
                EXPECT_LE(line.size(), 80U) << "wider than a terminal: " << line;
            }
        } else {
            EXPECT_EQ(result.output, version);
        }
    }
}

TEST(StarsArguments, AnAnswerThatCannotBeWrittenIsAFailure) {
    const test_support::RunResult result = test_support::run_program(
        {.argv = {stars_program, "--version"}, .output = test_support::OutputTo::dev_full});
    EXPECT_EQ(result.exit_status, 1);
}

TEST(StarsArguments, AnyOtherArgumentIsIgnored) {
    // Without a display the run reaches the fatal report as it does without arguments.
    const test_support::RunResult result =
        stars_with({"-h", "--helps", "-version", "/?"}, {"PATH=/usr/bin:/bin"});
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.output.rfind("\r\nIllegal function call in module STARS    at address ", 0),
              0U)
        << result.output;
    // With the invisible driver asked for, the run goes on until it is ended.
    EXPECT_TRUE(stars_with({"--", "-V"}, window_environment, std::chrono::seconds(1)).timed_out);
}

}  // namespace
