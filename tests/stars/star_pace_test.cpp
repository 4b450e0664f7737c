// The pace of the star field on the paced display, over an output that only
// counts and a real time that moves only when the machine sleeps: the frame
// rates of the emulated machine, exactly, and sleeps that are few and long
// (the machine never spins). bench/stars/window_bench.cpp measures the same
// rates over the wall clock in a real window.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "common/pc/display_keyboard.hpp"
#include "common/pc/paced_display.hpp"
#include "fake_display_output.hpp"
#include "fake_real_time.hpp"
#include "stars/random_source.hpp"
#include "stars/star_field.hpp"

namespace {

using namespace std::chrono_literals;

TEST(StarPace, FramesFollowTheMachineSpeedAndTheMachineSleepsARefreshAtATime) {
    struct Case {
        int stars;
        double frames_per_second;
    };
    // A frame's services (machine_clock.hpp): 50 stars about 10 ms, none
    // about 0.9 ms (the key poll, the cursor and the caption).
    const Case cases[] = {{0, 1100.0}, {50, 100.0}, {100, 55.0}};

    screen_test::FakeDisplayOutput output;
    output.period = 16'666'667ns;
    screen_test::FakeRealTime time;
    pc::PacedDisplay display(output, time);
    pc::DisplayKeyboard keyboard(display);
    stars::SeededRandomSource random;
    random.seed(1234.5F);
    ASSERT_TRUE(display.set_video_mode(common::VideoMode::graphics_320x200));
    stars::StarField<pc::PacedDisplay> field(display, keyboard, random);
    field.start();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.stars) + " stars");
        field.set_active_count(static_cast<common::Integer>(c.stars));
        for (int i = 0; i < 20; ++i) {
            field.run_frame();
        }
        const auto start = time.now();
        const int sleeps = time.sleeps;
        const int presents = output.presents;
        long frames = 0;
        while (time.now() - start < 10s) {
            ASSERT_EQ(field.run_frame(), stars::FrameEnd::next_frame);
            ++frames;
        }
        const double seconds = std::chrono::duration<double>(time.now() - start).count();
        EXPECT_NEAR(static_cast<double>(frames) / seconds, c.frames_per_second,
                    c.frames_per_second * 0.1);
        // The machine sleeps once it is a refresh ahead: one sleep a refresh.
        EXPECT_NEAR((time.sleeps - sleeps) / seconds, 60.0, 1.0);
        EXPECT_NEAR((output.presents - presents) / seconds, 60.0, 0.5);
    }
}

}  // namespace
