// The pooling of the screen's pixels into dots, which keeps every lit pixel.
#include "platform/terminal/dot_pooling.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "caption_screen.hpp"

namespace {

using platform::LitGrid;
using terminal_test::screen_height;
using terminal_test::screen_width;

constexpr std::size_t screen_pixels = std::size_t{320} * 200;

TEST(DotPooling, EverySinglePixelLightsExactlyTheDotsOverIt) {
    const struct {
        int dots_wide, dots_high;
    } grids[] = {{134, 100}, {64, 96}, {2, 4}, {320, 200}, {500, 300}, {333, 7}};
    const struct {
        int x, y;
    } pixels[] = {{0, 0}, {319, 199}, {5, 5}, {160, 100}, {315, 195}, {1, 198}};
    for (const auto& grid : grids) {
        for (const auto& pixel : pixels) {
            SCOPED_TRACE(std::to_string(grid.dots_wide) + " x " + std::to_string(grid.dots_high) +
                         ", pixel " + std::to_string(pixel.x) + "," + std::to_string(pixel.y));
            LitGrid lit(screen_pixels, 0);
            lit[static_cast<std::size_t>(pixel.y) * screen_width + pixel.x] = 1;
            const LitGrid dots = platform::pool_dots(lit, screen_width, screen_height,
                                                     grid.dots_wide, grid.dots_high);
            int lit_dots = 0;
            for (int dy = 0; dy < grid.dots_high; ++dy) {
                for (int dx = 0; dx < grid.dots_wide; ++dx) {
                    const auto xs = platform::pixels_of_dot(dx, grid.dots_wide, screen_width);
                    const auto ys = platform::pixels_of_dot(dy, grid.dots_high, screen_height);
                    const bool over = xs.begin <= pixel.x && pixel.x < xs.end &&
                                      ys.begin <= pixel.y && pixel.y < ys.end;
                    const bool on = dots[static_cast<std::size_t>(dy) * grid.dots_wide + dx] != 0;
                    EXPECT_EQ(on, over) << "dot " << dx << "," << dy;
                    lit_dots += on ? 1 : 0;
                }
            }
            EXPECT_GE(lit_dots, 1) << "the pixel vanished";
        }
    }
}

TEST(DotPooling, DotsCoverEveryPixelAndEachAtLeastOne) {
    for (const int dots : {1, 7, 134, 200, 320, 641}) {
        int next = 0;
        for (int dot = 0; dot < dots; ++dot) {
            const platform::PixelSpan span = platform::pixels_of_dot(dot, dots, screen_width);
            EXPECT_LT(span.begin, span.end) << dots << " dots, dot " << dot;
            EXPECT_LE(span.begin, next) << dots << " dots: pixel " << next << " left out";
            next = std::max(next, span.end);
        }
        EXPECT_EQ(next, screen_width) << dots << " dots";
    }
}

}  // namespace
