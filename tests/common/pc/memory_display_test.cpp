// The display that lives in memory only, as the tests and the benchmark use it.
#include "common/pc/memory_display.hpp"

#include <gtest/gtest.h>

namespace {

using common::VideoMode;

TEST(MemoryDisplay, IsUsedFromTheFirstScreenOperationAndMayOfferNoMode) {
    pc::MemoryDisplay display;
    EXPECT_EQ(display.current_mode(), common::text_mode_80x25);
    EXPECT_FALSE(display.was_used());
    EXPECT_TRUE(display.set_video_mode(VideoMode::graphics_320x200));
    EXPECT_TRUE(display.was_used());
    display.set_mode(common::text_mode_40x25);
    EXPECT_EQ(display.current_mode(), common::text_mode_40x25);

    // Before any mode set the screen holds text, and a pixel service finds no
    // pixel there: it is a screen operation all the same.
    pc::MemoryDisplay reading;
    EXPECT_EQ(reading.read_pixel(0, 0), -1);
    EXPECT_TRUE(reading.was_used());
    pc::MemoryDisplay writing;
    writing.write_pixel(0, 0, 15);
    EXPECT_TRUE(writing.was_used());

    pc::MemoryDisplay no_display(false);
    EXPECT_FALSE(no_display.set_video_mode(VideoMode::graphics_320x200));
    EXPECT_EQ(no_display.current_mode(), common::text_mode_80x25);
}

}  // namespace
