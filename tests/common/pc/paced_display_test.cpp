// The paced display over an output that only counts and a real time that only
// moves when the display sleeps: when it opens, presents, takes input and
// sleeps, whatever the output, to the microsecond.
#include "common/pc/paced_display.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "fake_display_output.hpp"
#include "fake_real_time.hpp"

namespace {

using namespace std::chrono_literals;
using Clock = pc::PacedDisplay::RealClock;
using common::VideoMode;
using screen_test::FakeDisplayOutput;
using screen_test::FakeRealTime;

TEST(PacedDisplay, OpensTheOutputAtTheFirstModeSetAndTellsWhyItCouldNot) {
    FakeDisplayOutput output;
    FakeRealTime time;
    output.refusal = "no graphical display (DISPLAY and WAYLAND_DISPLAY are not set)";
    pc::PacedDisplay display(output, time);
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
    EXPECT_EQ(time.since_start(), 0ms) << "no service costs time before the output is open";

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
// caught up: the 200 pixels and the mode set after them take their 9 + 5 ms.
// The first mode set opens the output, and the opening is the monitor's
// switch: that mode set costs what the opening took and no more, however
// quick; what a slow one took is not time the machine may then run ahead in.
TEST(PacedDisplay, AModeSetWaitsUntilRealTimeHasCaughtUpWithTheMachine) {
    for (const std::chrono::milliseconds opening : {0ms, 2ms, 300ms}) {
        SCOPED_TRACE(opening.count());
        FakeDisplayOutput output;
        FakeRealTime time;
        output.period = 100ms;
        output.while_opening = [&time, opening] { time.pass(opening); };
        pc::PacedDisplay display(output, time);
        ASSERT_TRUE(display.set_video_mode(VideoMode::graphics_320x200));
        EXPECT_EQ(time.since_start(), opening);
        for (int i = 0; i < 200; ++i) {
            display.write_pixel(i, 10, 15);
        }
        EXPECT_EQ(time.since_start(), opening) << "slept within the refresh's lead";
        ASSERT_TRUE(display.set_video_mode(VideoMode::graphics_640x200));
        EXPECT_EQ(time.since_start(), opening + 14ms);
    }
}

// The machine's services are held to real time: a second of pixel writes
// takes a second, in sleeps that each wait for the refresh's lead (never one
// a service), and the output is presented at its refresh period.
TEST(PacedDisplay, HoldsTheMachineToRealTimeAndPresentsAtTheRefreshPeriod) {
    FakeDisplayOutput output;
    FakeRealTime time;
    output.period = 10ms;
    pc::PacedDisplay display(output, time);
    ASSERT_TRUE(display.set_video_mode(VideoMode::graphics_320x200));
    const Clock::duration opened = time.since_start();
    const int presents = output.presents;
    const int sleeps = time.sleeps;
    constexpr int writes = 1'000'000 / 45;  // a second of 45 us writes
    for (int i = 0; i < writes; ++i) {
        display.write_pixel(i % 320, 100, i % 2 == 0 ? 15 : 0);
    }
    const auto elapsed = time.since_start() - opened;
    EXPECT_GE(elapsed, 990ms);
    EXPECT_LE(elapsed, 1000ms);
    EXPECT_EQ(output.presents - presents, 100) << "one present every 10 ms";
    EXPECT_LE(time.sleeps - sleeps, 100) << "more than a sleep a refresh";
    EXPECT_GE(time.sleeps - sleeps, 90);
}

// A host too slow to keep up (here 200 ms lost between two services) gets no
// burst of refreshes to catch up, and the machine is moved up to within its
// greatest lag of real time rather than racing through the 200 ms.
TEST(PacedDisplay, ASlowHostIsNotCaughtUpInABurst) {
    FakeDisplayOutput output;
    FakeRealTime time;
    output.period = 10ms;
    pc::PacedDisplay display(output, time);
    ASSERT_TRUE(display.set_video_mode(VideoMode::graphics_320x200));
    time.pass(200ms);
    const int presents = output.presents;
    for (int i = 0; i < 20; ++i) {
        display.write_pixel(i, 1, 15);  // past the check interval
    }
    EXPECT_EQ(output.presents - presents, 1) << "missed refreshes drawn in a row";
    const Clock::duration before = time.since_start();
    for (int i = 0; i < 2000; ++i) {  // 90 ms of machine time
        display.write_pixel(i % 320, 2, i % 2);
    }
    EXPECT_EQ(time.since_start() - before, 90ms - pc::MachineClock::max_lag)
        << "the machine raced to catch up";
}

// The first picture after a mode set is what the program drew before the
// machine first waited for real time, not the blank screen of the mode set nor
// what was drawn up to the first look at the keyboard (the star field writes
// its caption after its key poll): it goes out when the machine has run a
// refresh ahead or waits for input, or at the next refresh when a slow host
// lets a period pass first. No case waits for it.
TEST(PacedDisplay, TheFirstFrameAfterAModeSetHoldsWhatWasDrawnBeforeTheMachineWaited) {
    enum class Then { runs_a_refresh_ahead, waits_for_input, lets_a_period_pass };
    for (const Then then :
         {Then::runs_a_refresh_ahead, Then::waits_for_input, Then::lets_a_period_pass}) {
        SCOPED_TRACE(static_cast<int>(then));
        FakeDisplayOutput output;
        FakeRealTime time;
        output.period = 10ms;
        struct FirstFrame {
            std::optional<Clock::duration> at;
            bool whole = false;
            int drawn = 0;  // of the two pixels below
        } first;
        output.while_presenting = [&] {
            if (!first.at) {
                first = {
                    time.since_start(), output.whole,
                    (output.indices[50 * 320 + 17] == 15) + (output.indices[50 * 320 + 18] == 15)};
            }
        };
        pc::PacedDisplay display(output, time);
        ASSERT_TRUE(display.set_video_mode(VideoMode::graphics_320x200));
        display.write_pixel(17, 50, 15);
        ASSERT_TRUE(display.take_input());
        display.write_pixel(18, 50, 15);
        EXPECT_EQ(output.presents, 0) << "shown before the drawing after the key poll";
        switch (then) {
            case Then::runs_a_refresh_ahead:
                for (int i = 0; output.presents == 0 && i < 1'000; ++i) {
                    display.write_pixel(i % 320, 1, 15);
                }
                EXPECT_EQ(first.at, 0ms);
                break;
            case Then::waits_for_input:
                EXPECT_TRUE(
                    display.wait_for_input([&output](auto) { return output.presents > 0; }));
                EXPECT_EQ(first.at, 0ms);
                break;
            case Then::lets_a_period_pass:
                time.pass(10ms);
                for (int i = 0; output.presents == 0 && i < 20; ++i) {
                    display.write_pixel(i, 1, 15);
                }
                EXPECT_EQ(first.at, 10ms);
                break;
        }
        ASSERT_TRUE(first.at) << "never presented";
        EXPECT_TRUE(first.whole);
        EXPECT_EQ(first.drawn, 2)
            << "the first frame without the drawing (before or after the poll)";
    }
}

// Every refresh hands the output one frame: the picture the screen shows, and
// what changed in it since the last frame, collected once whatever the output.
TEST(PacedDisplay, EachRefreshHandsTheOutputThePictureAndItsChanges) {
    FakeDisplayOutput output;
    FakeRealTime time;
    pc::PacedDisplay display(output, time);
    ASSERT_TRUE(display.set_video_mode(VideoMode::graphics_320x200));
    EXPECT_TRUE(display.wait_for_input([](auto) { return true; }));  // the machine waits
    ASSERT_EQ(output.presents, 1);
    EXPECT_TRUE(output.whole) << "the mode set's first frame";
    ASSERT_EQ(output.width_px, 320);
    ASSERT_EQ(output.indices.size(), 320U * 200U);
    ASSERT_EQ(output.changes.size(), 1U);
    EXPECT_EQ(output.changes[0], (pc::PictureRect{0, 0, 320, 200}));

    const int presents = output.presents;
    time.pass(10ms);
    display.write_pixel(17, 50, 40);
    display.write_pixel(18, 51, 41);
    display.write_pixel(300, 199, 15);
    while (output.presents == presents) {
        display.charge_key_poll();
    }
    EXPECT_FALSE(output.whole);
    EXPECT_EQ(output.indices[50 * 320 + 17], 40);
    EXPECT_EQ(output.indices[51 * 320 + 18], 41);
    EXPECT_EQ(output.indices[199 * 320 + 300], 15);
    EXPECT_EQ(output.changes,
              (std::vector<pc::PictureRect>{{16, 50, 24, 52}, {296, 199, 304, 200}}));

    // A refresh with nothing written hands no changes, and the same picture.
    const std::vector<std::uint8_t> picture = output.indices;
    const int later = output.presents;
    while (output.presents == later) {
        display.charge_key_poll();
    }
    EXPECT_TRUE(output.changes.empty());
    EXPECT_EQ(output.indices, picture);

    ASSERT_TRUE(display.set_video_mode(VideoMode::text_80x25));
    EXPECT_TRUE(display.wait_for_input([](auto) { return true; }));
    EXPECT_TRUE(output.whole);
    EXPECT_EQ(output.width_px, 640);
    EXPECT_EQ(output.indices.size(), 640U * 200U);
}

// An output whose host signals when its screen takes a picture (the page's
// animation frames) is presented once for each signal, however near together
// or far apart they come, and not at its refresh period.
TEST(PacedDisplay, AnOutputWithAPictureSignalIsPresentedOnceASignal) {
    FakeDisplayOutput output;
    FakeRealTime time;
    output.period = 10ms;
    output.signal = 0;
    pc::PacedDisplay display(output, time);
    ASSERT_TRUE(display.set_video_mode(VideoMode::graphics_320x200));
    for (int i = 0; i < 2'000; ++i) {  // 90 ms
        display.write_pixel(i % 320, 1, i % 2);
    }
    const int presents = 1;  // the first frame, when the machine first waited
    EXPECT_EQ(output.presents, presents) << "presented without a new signal";
    output.signal = 1;
    display.write_pixel(0, 2, 1);
    for (int i = 0; i < 50; ++i) {
        display.write_pixel(i, 3, 1);
    }
    EXPECT_EQ(output.presents, presents + 1);
    output.signal = 2;
    time.pass(1ms);
    for (int i = 0; i < 50; ++i) {
        display.write_pixel(i, 4, 1);
    }
    EXPECT_EQ(output.presents, presents + 2) << "a signal soon after the last one missed";
}

// A frame without stars polls the keyboard a thousand times a second or more;
// the output's input is taken at most once a millisecond all the same.
TEST(PacedDisplay, TakesTheOutputsInputAtMostOnceAMillisecond) {
    FakeDisplayOutput output;
    FakeRealTime time;
    pc::PacedDisplay display(output, time);
    ASSERT_TRUE(display.set_video_mode(VideoMode::graphics_320x200));
    output.typed = {"a", "b"};
    const int inputs = output.inputs;
    bool open = true;
    for (int poll = 0; poll < 2'000; ++poll) {  // 100 ms of 50 us polls, on time
        time.pass(50us);
        display.charge_key_poll();
        open = display.take_input() && open;
    }
    EXPECT_TRUE(open);
    EXPECT_GE(output.inputs - inputs, 95);
    EXPECT_LE(output.inputs - inputs, 101);
    EXPECT_EQ(display.take_key(), "a");
    EXPECT_EQ(display.take_key(), "b");
    EXPECT_EQ(display.take_key(), std::nullopt);

    // Once closed, the output stays closed, also between two looks at it.
    output.closed_at_input = output.inputs + 1;
    time.pass(1ms);
    EXPECT_FALSE(display.take_input());
    EXPECT_FALSE(display.take_input());
    time.pass(1ms);
    EXPECT_FALSE(display.take_input());
}

// Released, the output is given back once and no input is taken from it; it is
// still asked to present (the window shows the text mode put back at the end),
// and the machine keeps its pace and its modes.
TEST(PacedDisplay, TakesNoInputAfterRelease) {
    FakeDisplayOutput output;
    FakeRealTime time;
    pc::PacedDisplay display(output, time);
    ASSERT_TRUE(display.set_video_mode(VideoMode::graphics_320x200));
    display.release();
    display.release();
    EXPECT_EQ(output.releases, 1);
    const int presents = output.presents;
    const int inputs = output.inputs;
    ASSERT_TRUE(display.set_video_mode(VideoMode::text_80x25));
    EXPECT_EQ(time.since_start(), 5ms) << "the mode set no longer takes its time";
    while (time.since_start() < 50ms) {
        display.place_cursor(1, 1);
        EXPECT_TRUE(display.take_input());
    }
    EXPECT_GT(output.presents, presents) << "the end of the run is not shown";
    EXPECT_EQ(output.inputs, inputs);
    EXPECT_EQ(display.current_mode(), common::text_mode_80x25);

    FakeDisplayOutput never_opened;
    pc::PacedDisplay unused(never_opened, time);
    unused.release();
    EXPECT_EQ(never_opened.releases, 0) << "nothing was taken";
}

// While the keyboard waits for redirected input, the picture is refreshed and
// the output's input taken, each wait lasting until the next refresh; its
// close ends the wait.
TEST(PacedDisplay, WaitsForInputRefreshingTheOutputUntilItCloses) {
    FakeDisplayOutput output;
    FakeRealTime time;
    output.period = 10ms;
    pc::PacedDisplay display(output, time);
    ASSERT_TRUE(display.set_video_mode(VideoMode::graphics_320x200));
    EXPECT_TRUE(display.wait_for_input([](std::optional<Clock::time_point>) { return true; }));
    EXPECT_EQ(output.presents, 1) << "the first frame, before the wait";

    int waits = 0;
    const auto nothing_comes = [&](std::optional<Clock::time_point> until) {
        EXPECT_TRUE(until.has_value()) << "a wait without end while the picture is shown";
        if (until) {
            EXPECT_GT(*until, time.now());
            EXPECT_LE(*until - time.now(), 10ms);
            time.sleep_until(*until);
        }
        ++waits;
        return false;
    };
    const int presents = output.presents;
    output.closed_at_input = output.inputs + 5;
    EXPECT_FALSE(display.wait_for_input(nothing_comes));
    EXPECT_EQ(output.presents - presents, 4) << "not refreshed while waiting";
    EXPECT_EQ(waits, 5);
    EXPECT_FALSE(display.wait_for_input(nothing_comes)) << "closed stays closed";
    EXPECT_EQ(waits, 5);
}

}  // namespace
