// The paced display over an output that only counts: when it opens, presents
// and takes input, whatever the output. Real time, with bounds that a busy
// machine cannot break: a sleep never ends early, and the display's own
// schedule caps how often anything happens.
#include "platform/screen/paced_display.hpp"

#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>

#include "fake_display_output.hpp"

namespace {

using namespace std::chrono_literals;
using Clock = platform::PacedDisplay::RealClock;
using common::VideoMode;
using screen_test::FakeDisplayOutput;

long milliseconds_since(Clock::time_point start) {
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

// A pipe whose ends are closed with the test.
struct Pipe {
    Pipe() { EXPECT_EQ(::pipe(ends), 0); }
    ~Pipe() {
        for (const int fd : ends) {
            if (fd >= 0) {
                ::close(fd);
            }
        }
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
    int ends[2] = {-1, -1};
};

TEST(PacedDisplay, OpensTheOutputAtTheFirstModeSetAndTellsWhyItCouldNot) {
    FakeDisplayOutput output;
    output.refusal = "no graphical display (DISPLAY and WAYLAND_DISPLAY are not set)";
    platform::PacedDisplay display(output);
    display.write_pixel(1, 1, 15);
    EXPECT_TRUE(display.was_used()) << "a pixel service on the text screen found at start";
    EXPECT_TRUE(display.take_input());
    EXPECT_EQ(output.opens + output.inputs + output.presents, 0) << "touched before a mode set";

    EXPECT_FALSE(display.set_video_mode(VideoMode::graphics_320x200));
    EXPECT_EQ(display.refusal_reason(), output.refusal);
    EXPECT_EQ(display.current_mode(), common::text_mode_80x25);
    EXPECT_TRUE(display.was_used());
    EXPECT_FALSE(display.set_video_mode(VideoMode::graphics_320x200));
    EXPECT_EQ(output.opens, 2) << "each mode set tries again";

    output.refusal.clear();
    EXPECT_TRUE(display.set_video_mode(VideoMode::graphics_320x200));
    EXPECT_EQ(display.current_mode(), common::graphics_mode_320x200);
    EXPECT_TRUE(display.set_video_mode(VideoMode::graphics_640x200));
    EXPECT_EQ(output.opens, 3) << "opened once";
    EXPECT_FALSE(display.set_video_mode(static_cast<VideoMode>(0x07)));
    EXPECT_EQ(display.current_mode(), common::graphics_mode_640x200);
}

// The machine may run up to a refresh ahead of real time (here 100 ms, far
// more than the run below costs), but a mode set waits until real time has
// caught up: the two mode sets and the pixels between them take their 19 ms.
TEST(PacedDisplay, AModeSetWaitsUntilRealTimeHasCaughtUpWithTheMachine) {
    FakeDisplayOutput output;
    output.period = 100ms;
    platform::PacedDisplay display(output);
    const Clock::time_point start = Clock::now();
    ASSERT_TRUE(display.set_video_mode(VideoMode::graphics_320x200));
    EXPECT_GE(milliseconds_since(start), 5);
    for (int i = 0; i < 200; ++i) {  // 9 ms of machine time
        display.write_pixel(i, 10, 15);
    }
    ASSERT_TRUE(display.set_video_mode(VideoMode::graphics_640x200));
    EXPECT_GE(milliseconds_since(start), 19);
}

TEST(PacedDisplay, PresentsAtTheOutputsRefreshPeriod) {
    FakeDisplayOutput output;
    output.period = 10ms;
    platform::PacedDisplay display(output);
    ASSERT_TRUE(display.set_video_mode(VideoMode::graphics_320x200));
    const int presents_before = output.presents;
    const Clock::time_point start = Clock::now();
    // At least 200 ms; on a busy machine up to 2 s for the first five.
    for (int i = 0; milliseconds_since(start) < 200 ||
                    (output.presents - presents_before < 5 && milliseconds_since(start) < 2000);
         ++i) {
        display.write_pixel(i % 320, 100, i % 2 == 0 ? 15 : 0);
    }
    const long elapsed_ms = milliseconds_since(start);
    const int presents = output.presents - presents_before;
    EXPECT_LE(presents, elapsed_ms / 10 + 2) << "more often than the refresh period";
    EXPECT_GE(presents, 5) << "the output is hardly refreshed";
}

// A frame without stars polls the keyboard a thousand times a second or more;
// the output's input is taken at most once a millisecond all the same.
TEST(PacedDisplay, TakesTheOutputsInputAtMostOnceAMillisecond) {
    FakeDisplayOutput output;
    platform::PacedDisplay display(output);
    ASSERT_TRUE(display.set_video_mode(VideoMode::graphics_320x200));
    output.typed = {"a", "b"};
    const Clock::time_point start = Clock::now();
    int polls = 0;
    bool open = true;
    while (milliseconds_since(start) < 20 || output.inputs < 2) {
        open = display.take_input() && open;
        ++polls;
    }
    const long elapsed_ms = milliseconds_since(start);
    EXPECT_TRUE(open);
    EXPECT_GE(output.inputs, 2);
    EXPECT_LE(output.inputs, elapsed_ms + 1);
    EXPECT_GT(polls, 10 * output.inputs);
    EXPECT_EQ(display.take_key(), "a");
    EXPECT_EQ(display.take_key(), "b");
    EXPECT_EQ(display.take_key(), std::nullopt);

    // Once closed, the output stays closed, also between two looks at it.
    output.closed_at_input = output.inputs + 1;
    while (display.take_input()) {
    }
    EXPECT_FALSE(display.take_input());
}

// Released, the output is given back once and no input is taken from it; it is
// still asked to present (the window shows the text mode put back at the end),
// and the machine keeps its pace and its modes.
TEST(PacedDisplay, TakesNoInputAfterRelease) {
    FakeDisplayOutput output;
    platform::PacedDisplay display(output);
    const Clock::time_point start = Clock::now();
    ASSERT_TRUE(display.set_video_mode(VideoMode::graphics_320x200));
    display.release();
    display.release();
    EXPECT_EQ(output.releases, 1);
    const int presents = output.presents;
    const int inputs = output.inputs;
    ASSERT_TRUE(display.set_video_mode(VideoMode::text_80x25));
    EXPECT_GE(milliseconds_since(start), 10) << "the mode set no longer takes its time";
    while (milliseconds_since(start) < 50) {
        display.place_cursor(1, 1);
        EXPECT_TRUE(display.take_input());
    }
    EXPECT_GT(output.presents, presents) << "the end of the run is not shown";
    EXPECT_EQ(output.inputs, inputs);
    EXPECT_EQ(display.current_mode(), common::text_mode_80x25);

    FakeDisplayOutput never_opened;
    platform::PacedDisplay unused(never_opened);
    unused.release();
    EXPECT_EQ(never_opened.releases, 0) << "nothing was taken";
}

// While the keyboard waits for redirected input, the picture is refreshed and
// the output's input taken; its close ends the wait.
TEST(PacedDisplay, WaitsForInputRefreshingTheOutputUntilItCloses) {
    FakeDisplayOutput output;
    output.period = 10ms;
    platform::PacedDisplay display(output);
    ASSERT_TRUE(display.set_video_mode(VideoMode::graphics_320x200));
    Pipe input;
    ASSERT_EQ(::write(input.ends[1], "k", 1), 1);
    EXPECT_TRUE(display.wait_for_input(input.ends[0]));
    char byte = 0;
    ASSERT_EQ(::read(input.ends[0], &byte, 1), 1);

    const int presents = output.presents;
    output.closed_at_input = output.inputs + 5;
    EXPECT_FALSE(display.wait_for_input(input.ends[0]));
    EXPECT_GE(output.presents - presents, 3) << "not refreshed while waiting";
    EXPECT_FALSE(display.wait_for_input(input.ends[0])) << "closed stays closed";
}

}  // namespace
