// The size the window opens at, from the usable area of its display: whole
// multiples of 320 x 240, about two thirds of the height, never wider than
// the display, never smaller than one multiple.
#include <gtest/gtest.h>

#include <string>

#include "platform/window/first_window_size.hpp"

namespace {

using platform::WindowExtent;

TEST(FirstWindowSize, IsTheLargestMultipleOf320x240AboutTwoThirdsOfTheUsableHeight) {
    struct Case {
        const char* name;
        int usable_width, usable_height;
        WindowExtent size;
    };
    const Case cases[] = {
        {"1280 x 1024", 1280, 1024, {640, 480}},
        {"1920 x 1080", 1920, 1080, {960, 720}},
        {"1920 x 1080 less a panel", 1920, 1048, {960, 720}},
        {"3840 x 2160", 3840, 2160, {1920, 1440}},
        {"3840 x 2160 less a panel", 3840, 2112, {1920, 1440}},
        {"2560 x 1440", 2560, 1440, {1280, 960}},
        {"1024 x 768", 1024, 768, {640, 480}},
        {"800 x 600", 800, 600, {320, 240}},
        {"smaller than one multiple", 300, 200, {320, 240}},
        {"portrait 1080 x 1920: the width limits", 1080, 1920, {960, 720}},
        {"nothing known", 0, 0, {320, 240}},
    };
    for (const Case& c : cases) {
        const WindowExtent got = platform::first_window_size(c.usable_width, c.usable_height);
        EXPECT_EQ(got, c.size) << c.name << ": got " << got.width_px << " x " << got.height_px;
    }
}

}  // namespace
