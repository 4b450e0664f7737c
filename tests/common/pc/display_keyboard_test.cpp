// The keyboard of the paced display: its output's keys, until the output is
// closed.
#include "common/pc/display_keyboard.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_display_output.hpp"
#include "fake_real_time.hpp"

namespace {

TEST(DisplayKeyboard, GivesTheOutputsKeysOldestFirstUntilItIsClosed) {
    screen_test::FakeDisplayOutput output;
    screen_test::FakeRealTime time;
    pc::PacedDisplay display(output, time);
    pc::DisplayKeyboard keyboard(display);
    ASSERT_TRUE(display.set_video_mode(common::VideoMode::graphics_320x200));
    output.typed = {"+", std::string{'\0', '\x48'}, "q"};
    for (const std::string& want : std::vector<std::string>{"+", {'\0', '\x48'}, "q", ""}) {
        const pc::KeyPoll poll = keyboard.poll_key();
        EXPECT_FALSE(poll.input_ended);
        EXPECT_EQ(poll.key, want);
    }

    output.closed_at_input = output.inputs + 1;
    int polls = 0;
    while (!keyboard.poll_key().input_ended && polls < 100'000) {
        ++polls;
    }
    EXPECT_TRUE(keyboard.poll_key().input_ended) << "the closed output's end not seen";
}

}  // namespace
