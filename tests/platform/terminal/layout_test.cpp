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
        // xterm's 6 x 13 font: bands of six rows of cells (78 pixels).
        {"200 x 75 cells of 6 x 13", {200, 75, 1200, 975}, 3, 20, 7, 160, 60, 0, 30, 6},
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
        EXPECT_EQ(layout->rows % layout->band_rows, 0);
        EXPECT_EQ(layout->rows * layout->cell_height_px % 6, 0);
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

}  // namespace
