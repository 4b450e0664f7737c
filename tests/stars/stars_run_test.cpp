// The whole run of the star field over the memory display and the run-time's
// in-memory services: the start-up sequence, the quit sequence and the ends.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "common/fatal_report.hpp"
#include "common/pc/memory_display.hpp"
#include "common/runtime.hpp"
#include "fake_runtime_services.hpp"
#include "listed_random_source.hpp"
#include "stars/stars_run.hpp"

namespace {

using common::VideoMode;
using stars_test::ListedRandomSource;
using test_support::ProcessExit;

// The memory display, with every mode set noted down.
class RecordingDisplay final : public common::DisplayModeControl {
  public:
    explicit RecordingDisplay(bool display_present) : display(display_present) {}

    // Noted before the attempt, so a mode that the display refuses is in the list too; the test
    // without a display counts on that.
    bool set_video_mode(common::VideoMode number) {
        modes_set.push_back(number);
        return display.set_video_mode(number);
    }
    int read_pixel(int column, int row) { return display.read_pixel(column, row); }
    void write_pixel(int column, int row, int colour) { display.write_pixel(column, row, colour); }
    void place_cursor(int row, int column) { display.place_cursor(row, column); }
    void write_line(std::string_view text) { display.write_line(text); }
    common::DisplayMode current_mode() override { return display.current_mode(); }
    // Goes through set_video_mode so that a mode the run-time puts back is noted in the same list,
    // in order with those the star field sets.
    void set_mode(common::DisplayMode mode) override { set_video_mode(mode.number); }
    bool was_used() override { return display.was_used(); }

    pc::MemoryDisplay display;
    std::vector<common::VideoMode> modes_set;
};

using Modes = std::vector<common::VideoMode>;

class FixedClock final : public pc::TimeOfDayClock {
  public:
    // 21:07:30.25 is 75600 + 420 + 30.25 = 76050.25 s, which single precision holds exactly, so
    // the seed can be compared for equality.
    pc::TimeOfDay time_of_day() override { return {21, 7, 30, 25}; }
};

struct StarsRun {
    explicit StarsRun(bool display_present = true) : display(display_present) {
        // Enough for 200 respawns at four values each. By the respawn arithmetic every star gets
        // the same step: 0.25 and 0.25 give dx = 2, 0.5 and 0.75 give dy = -3.
        for (int i = 0; i < 200; ++i) {
            random.add({0.25F, 0.25F, 0.5F, 0.75F});
        }
    }

    // Runs `stars` to its end; gives the exit status.
    int run() {
        common::Runtime runtime(common::stars_module_name, {console, process, nullptr, &display});
        runtime.start_up();
        // The end of the run arrives as a ProcessExit exception, which carries the status out to
        // the test instead of ending the test program.
        try {
            stars::run_stars<RecordingDisplay>(runtime, {display, keyboard, clock, random});
        } catch (const ProcessExit& exit) {
            return exit.status;
        }
    }

    // Declared ahead of the console and the process, which are built from it: members are
    // initialised in the order of declaration.
    test_support::Journal journal;
    test_support::FakeConsole console{journal};
    test_support::FakeProcess process{journal};
    RecordingDisplay display;
    pc::MemoryKeyboard keyboard;
    FixedClock clock;
    ListedRandomSource random;
};

TEST(StarsRun, QuitGoesThroughTheTwoColourModeToAnEightyColumnTextScreen) {
    StarsRun stars;
    stars.keyboard.type("-");
    stars.keyboard.type("x");
    stars.keyboard.type("q");
    EXPECT_EQ(stars.run(), 0);
    EXPECT_EQ(stars.display.modes_set,
              (Modes{common::VideoMode::graphics_320x200, common::VideoMode::graphics_640x200,
                     common::VideoMode::text_80x25}));
    EXPECT_EQ(stars.display.current_mode(), common::text_mode_80x25);
    // One poll for each typed key: x neither ends the run nor costs a second poll, and nothing is
    // polled after q.
    EXPECT_EQ(stars.keyboard.polls(), 3);
    const pc::ScreenMemory& screen = stars.display.display.screen();
    for (int column = 1; column <= 80; ++column) {
        ASSERT_EQ(screen.text_at(10, column), ' ') << "column " << column;
    }
    EXPECT_EQ(stars.console.output, "");
}

// The display is absent, so the run fails at its first mode set; a seed noted all the same must
// have come earlier, and no random value has been drawn by then.
TEST(StarsRun, SeedsFromTheClockBeforeTheScreenIsTouched) {
    StarsRun stars(false);
    EXPECT_EQ(stars.run(), 1);
    EXPECT_EQ(stars.random.seeds, (std::vector<common::Real>{76050.25F}));
    EXPECT_EQ(stars.random.taken(), 0U);
}

TEST(StarsRun, WithoutADisplayReportsIllegalFunctionCall) {
    StarsRun stars(false);
    EXPECT_EQ(stars.run(), 1);
    // Only the refused attempt is listed: the run-time puts no mode back after it.
    EXPECT_EQ(stars.display.modes_set, Modes{common::VideoMode::graphics_320x200});
    // The whole output has to match, so nothing may stand before or after the report; the address
    // may be any two groups of four hexadecimal digits.
    EXPECT_TRUE(std::regex_match(
        stars.console.output, std::regex("\r\nIllegal function call in module STARS    at address "
                                         "[0-9A-F]{4}:[0-9A-F]{4}\r\n")))
        << stars.console.output;
    EXPECT_EQ(stars.keyboard.polls(), 0);
}

TEST(StarsRun, EndOfInputEndsWithoutTheQuitSequence) {
    StarsRun stars;
    stars.keyboard.type("+");
    stars.keyboard.end_input();
    // The 640x200 mode, which q passes through, is missing from the list; the text mode comes in
    // through set_mode.
    EXPECT_EQ(stars.run(), 0);
    // The run-time alone puts the mode found at start back.
    EXPECT_EQ(stars.display.modes_set,
              (Modes{common::VideoMode::graphics_320x200, common::VideoMode::text_80x25}));
    // The first poll takes the +, the second meets the end of input.
    EXPECT_EQ(stars.keyboard.polls(), 2);
    EXPECT_EQ(stars.console.output, "");
}

}  // namespace
