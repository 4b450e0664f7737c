// Where the screen goes in terminals of several sizes.
#include "platform/terminal/layout.hpp"

#include <gtest/gtest.h>

namespace {

using platform::CellLayout;
using platform::PixelLayout;
using platform::TerminalSize;

TEST(TerminalLayout, PixelsAtTheLargestWholeMultipleCentredOnCells) {
    struct Case {
        const char* name;
        TerminalSize size;
        int scale, left, top, columns, rows, offset_x, offset_y, band_rows;
    };
    const Case cases[] = {
        // 10 x 20 cells: 1200 x 940 usable below the last row: 3 x 320 x 240.
        {"120 x 48 cells of 10 x 20", {120, 48, 1200, 960}, 3, 12, 5, 96, 36, 0, 0, 3},
        // xterm's 6 x 13 font: bands of six rows of cells (78 pixels), the
        // last image shorter: 720 pixels in 56 rows.
        {"200 x 75 cells of 6 x 13", {200, 75, 1200, 975}, 3, 20, 9, 160, 56, 0, 4, 6},
        // A VT340 xterm at its default size: 240 pixels in 19 of the 23 rows.
        {"80 x 24 cells of 6 x 13", {80, 24, 480, 312}, 1, 13, 2, 54, 19, 2, 3, 6},
        {"80 x 24 cells of 9 x 17", {80, 24, 720, 408}, 1, 22, 4, 36, 15, 2, 7, 6},
        {"80 x 24 cells of 10 x 19", {80, 24, 800, 456}, 1, 24, 5, 32, 13, 0, 3, 6},
        {"80 x 24 cells of 8 x 16", {80, 24, 640, 384}, 1, 20, 4, 40, 15, 0, 0, 3},
        {"a wide terminal is limited by its height",
         {300, 30, 2400, 600},
         2,
         110,
         2,
         80,
         24,
         0,
         0,
         3},
        {"cells of 9 x 18 leave a margin inside the cells",
         {100, 40, 900, 720},
         2,
         14,
         6,
         72,
         27,
         4,
         3,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<PixelLayout> layout = platform::lay_out_pixels(c.size);
        ASSERT_TRUE(layout.has_value());
        EXPECT_EQ(layout->scale, c.scale);
        EXPECT_EQ(layout->left, c.left);
        EXPECT_EQ(layout->top, c.top);
        EXPECT_EQ(layout->columns, c.columns);
        EXPECT_EQ(layout->rows, c.rows);
        EXPECT_EQ(layout->offset_x_px, c.offset_x);
        EXPECT_EQ(layout->offset_y_px, c.offset_y);
        EXPECT_EQ(layout->band_rows, c.band_rows);
        // The picture fits its cells, and the cells leave the last row free.
        EXPECT_LE(layout->offset_x_px + layout->picture_width_px(),
                  layout->columns * layout->cell_width_px);
        EXPECT_LE(layout->offset_y_px + layout->picture_height_px(),
                  layout->rows * layout->cell_height_px);
        EXPECT_LE(layout->top + layout->rows, c.size.rows - 1);
        EXPECT_EQ(layout->band_rows * layout->cell_height_px % 6, 0);
        EXPECT_LT((layout->rows - 1) * layout->cell_height_px, layout->picture_height_px())
            << "a row of cells more than the picture needs";
    }
}

TEST(TerminalLayout, NoPixelsWithoutAPixelSizeOrRoomForOneScreen) {
    EXPECT_FALSE(platform::lay_out_pixels({80, 24, 0, 0}).has_value());
    EXPECT_FALSE(platform::lay_out_pixels({40, 12, 320, 240}).has_value());
}

TEST(TerminalLayout, TextCellsKeepFourToThreeWithTheCellsShape) {
    struct Case {
        const char* name;
        TerminalSize size;
        CellLayout cells;
    };
    const Case cases[] = {
        {"80 x 25, cells twice as tall as wide", {80, 25}, {6, 0, 67, 25}},
        {"80 x 24", {80, 24}, {8, 0, 64, 24}},
        {"a narrow terminal is limited by its width", {40, 50}, {0, 17, 40, 15}},
        {"132 x 43", {132, 43}, {8, 0, 115, 43}},
        {"the pixel size gives the cell's shape: 8 x 8 cells", {80, 25, 640, 200}, {23, 0, 33, 25}},
        {"a single cell", {1, 1}, {0, 0, 1, 1}},
    };
    for (const Case& c : cases) {
        const CellLayout got = platform::lay_out_cells(c.size);
        EXPECT_EQ(got.left, c.cells.left) << c.name;
        EXPECT_EQ(got.top, c.cells.top) << c.name;
        EXPECT_EQ(got.columns, c.cells.columns) << c.name;
        EXPECT_EQ(got.rows, c.cells.rows) << c.name;
    }
}

bool same_size(const TerminalSize& a, const TerminalSize& b) {
    return a.columns == b.columns && a.rows == b.rows && a.width_px == b.width_px &&
           a.height_px == b.height_px;
}

// What a terminal that lies is believed: no more cells, and no larger cells,
// than a real terminal has; a real size as told, to the pixel.
TEST(TerminalLayout, OnlyASizeThatARealTerminalCanHaveIsBelieved) {
    struct Case {
        const char* name;
        TerminalSize told;
        TerminalSize believed;
    };
    const Case cases[] = {
        {"a real size, pixels beyond whole cells too", {200, 75, 1205, 980}, {200, 75, 1205, 980}},
        {"no pixel size", {80, 24, 0, 0}, {80, 24, 0, 0}},
        {"an answer of 100000 x 100000 pixels: cells of 64 x 128",
         {80, 24, 100000, 100000},
         {80, 24, 5120, 3072}},
        {"20000 x 20000 cells", {20000, 20000, 0, 0}, {4096, 2048, 0, 0}},
        {"65535 x 65535 cells of a pixel each",
         {65535, 65535, 65535, 65535},
         {4096, 2048, 4096, 2048}},
        {"65535 x 65535 cells of 20 x 40 pixels: the cells kept",
         {65535, 65535, 20 * 65535, 40 * 65535},
         {4096, 2048, 20 * 4096, 40 * 2048}},
        {"no cells", {0, 0, 640, 480}, {1, 1, 0, 0}},
    };
    for (const Case& c : cases) {
        const TerminalSize got = platform::believable_size(c.told);
        EXPECT_TRUE(same_size(got, c.believed))
            << c.name << ": " << got.columns << " x " << got.rows << ", " << got.width_px << " x "
            << got.height_px << " px";
    }
}

// The largest picture: 8 times the screen in pixels, 640 x 200 text cells,
// centred in the terminal as believed.
TEST(TerminalLayout, AHugeTerminalGetsThePictureAtItsLargestCentred) {
    const std::optional<PixelLayout> pixels = platform::lay_out_pixels({80, 24, 100000, 100000});
    ASSERT_TRUE(pixels.has_value());
    EXPECT_EQ(pixels->scale, platform::max_pixel_scale);
    EXPECT_EQ(pixels->cell_width_px, 64);
    EXPECT_EQ(pixels->cell_height_px, 128);
    EXPECT_EQ(pixels->columns, 40);
    EXPECT_EQ(pixels->rows, 15);
    EXPECT_EQ(pixels->left, 20);
    EXPECT_EQ(pixels->top, 4);
    const std::optional<PixelLayout> an_8k_display =
        platform::lay_out_pixels({960, 270, 7680, 4320});
    ASSERT_TRUE(an_8k_display.has_value());
    EXPECT_EQ(an_8k_display->scale, platform::max_pixel_scale);

    const CellLayout cells = platform::lay_out_cells({20000, 20000});
    EXPECT_EQ(cells.rows, platform::max_picture_rows);
    EXPECT_EQ(cells.columns, 533) << "4:3 in cells twice as tall as wide";
    EXPECT_EQ(cells.left, (4096 - 533) / 2);
    EXPECT_EQ(cells.top, (2048 - 200) / 2);
    const CellLayout wide = platform::lay_out_cells({3000, 300, 3000 * 4, 300 * 16});
    EXPECT_EQ(wide.columns, platform::max_picture_columns) << "cells four times as tall as wide";
    EXPECT_EQ(wide.rows, 120);
}

}  // namespace
