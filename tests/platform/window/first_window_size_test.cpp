// The size the window opens at, from the usable area of its display and the
// window manager's frame: whole multiples of 320 x 240, about two thirds of
// the height, never wider than the display, never below 640 x 480 where that
// fits with its frame, never smaller than one multiple.
#include <gtest/gtest.h>

#include <string>

#include "platform/window/first_window_size.hpp"

namespace {

using platform::FrameExtent;
using platform::WindowExtent;

constexpr FrameExtent allowance = platform::frame_allowance;
// As openbox tells it: 1 px at the sides, a title bar of 20 and 5 below.
constexpr FrameExtent openbox_frame{2, 25};

TEST(FirstWindowSize, IsTheLargestMultipleOf320x240AboutTwoThirdsOfTheHeightAndAtLeast640x480) {
    struct Case {
        const char* name;
        int usable_width, usable_height;
        FrameExtent frame;
        WindowExtent size;
    };
    const Case cases[] = {
        {"1280 x 1024", 1280, 1024, allowance, {640, 480}},
        {"1920 x 1080", 1920, 1080, allowance, {960, 720}},
        {"1920 x 1080 less a panel", 1920, 1048, allowance, {960, 720}},
        {"3840 x 2160", 3840, 2160, allowance, {1920, 1440}},
        {"3840 x 2160 less a panel", 3840, 2112, allowance, {1920, 1440}},
        {"2560 x 1440", 2560, 1440, allowance, {1280, 960}},
        {"1280 x 800", 1280, 800, allowance, {640, 480}},
        {"1024 x 768", 1024, 768, allowance, {640, 480}},
        {"800 x 600: 640 x 480 above two thirds", 800, 600, allowance, {640, 480}},
        {"800 x 600 less a panel", 800, 568, allowance, {640, 480}},
        {"520 high: too little for the allowance", 800, 520, allowance, {320, 240}},
        {"520 high: room for the frame told", 800, 520, openbox_frame, {640, 480}},
        {"640 x 480: no room for a frame", 640, 480, allowance, {320, 240}},
        {"too narrow for 640 and the frame's sides", 645, 600, allowance, {320, 240}},
        {"smaller than one multiple", 300, 200, allowance, {320, 240}},
        {"portrait 1080 x 1920: the width limits", 1080, 1920, allowance, {960, 720}},
        {"nothing known", 0, 0, allowance, {320, 240}},
    };
    for (const Case& c : cases) {
        const WindowExtent got =
            platform::first_window_size(c.usable_width, c.usable_height, c.frame);
        EXPECT_EQ(got, c.size) << c.name << ": got " << got.width_px << " x " << got.height_px;
    }
}

// The window manager is asked for its frame only where the answer can change
// the size: between 640 x 480 alone and 640 x 480 with any frame.
TEST(FirstWindowSize, TheFrameDecidesOnlyWhere640x480FitsWithoutTwoThirdsOfTheHeight) {
    EXPECT_TRUE(platform::frame_decides_first_size(800, 520));
    EXPECT_TRUE(platform::frame_decides_first_size(800, 600));
    EXPECT_TRUE(platform::frame_decides_first_size(640, 480));
    EXPECT_FALSE(platform::frame_decides_first_size(1024, 768));
    EXPECT_FALSE(platform::frame_decides_first_size(1920, 1080));
    EXPECT_FALSE(platform::frame_decides_first_size(600, 400));
}

}  // namespace
