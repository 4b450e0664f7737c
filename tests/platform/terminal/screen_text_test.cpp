// The caption found again in the screen's pixels.
#include "platform/terminal/screen_text.hpp"

#include <gtest/gtest.h>

#include "caption_screen.hpp"

namespace {

using terminal_test::screen_height;
using terminal_test::screen_width;
using terminal_test::screen_with;

TEST(ScreenText, FindsTheCaptionAlsoWithAStarOnIt) {
    const auto find = [](const std::vector<std::uint8_t>& indices) {
        return platform::find_text(platform::lit_pixels(indices), screen_width, screen_height);
    };
    const auto runs = find(screen_with("VOKATRUL!"));
    ASSERT_EQ(runs.size(), 1U);
    EXPECT_EQ(runs[0].row, 10);
    EXPECT_EQ(runs[0].column, 10);
    EXPECT_EQ(runs[0].text, "VOKATRUL!");
    // A star on the "O", and one beside the caption.
    const auto damaged = find(screen_with("VOKATRUL!", {{88, 84}, {200, 100}}));
    ASSERT_EQ(damaged.size(), 1U);
    EXPECT_EQ(damaged[0].text, "VOKATRUL!");
    EXPECT_TRUE(find(screen_with("", {{10, 10}, {11, 10}, {12, 11}, {100, 50}})).empty())
        << "stars are no text";
}

}  // namespace
