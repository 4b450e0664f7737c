// The PC screen memory in its four modes, its text output and what changed.
#include <gtest/gtest.h>

#include <vector>

#include "common/pc/glyphs.hpp"
#include "common/pc/screen_memory.hpp"
#include "picture_rect_printer.hpp"

namespace {

using common::VideoMode;
using pc::ScreenMemory;

// The 8 x 8 pixels of the text cell at (row, column) from 1 match the glyph of
// `code` in `colour` on 0.
::testing::AssertionResult cell_shows(const ScreenMemory& screen, int row, int column,
                                      unsigned char code, int colour) {
    // Font row y is one byte whose top bit is the leftmost pixel, so 0x80 >> x picks column x: x =
    // 0 tests 0x80 and x = 7 tests 0x01.
    const pc::Glyph& rows = pc::glyph(code);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            const bool lit = (rows[static_cast<std::size_t>(y)] & (0x80U >> x)) != 0;
            // Text positions count from 1 with the row first, pixels from 0 with the column first.
            // Cell (10, 10) therefore starts at pixel (72, 72), as (10 - 1) * 8 = 72.
            const int got = screen.read_pixel((column - 1) * 8 + x, (row - 1) * 8 + y);
            // Dark glyph pixels must read 0 as well, so a pixel left over from an earlier drawing
            // fails the cell just as a missing one does.
            if (got != (lit ? colour : 0)) {
                return ::testing::AssertionFailure() << "cell " << row << "," << column << " pixel "
                                                     << x << "," << y << " is " << got;
            }
        }
    }
    return ::testing::AssertionSuccess();
}

// Runs a fresh screen through a table of modes and probes the last column inside the picture and
// the first one outside it, then checks the mode in force before any set and the refusal of a bad
// number.
TEST(ScreenModes, EachModeHasItsSizeAndTextLayout) {
    struct Case {
        VideoMode number;
        common::DisplayMode mode;
        int width_px;  // 0 for a text screen, which has no pixels
    };
    const Case cases[] = {
        {VideoMode::graphics_320x200, common::graphics_mode_320x200, 320},
        {VideoMode::graphics_640x200, common::graphics_mode_640x200, 640},
        {VideoMode::text_40x25, common::text_mode_40x25, 0},
        {VideoMode::text_80x25, common::text_mode_80x25, 0},
    };
    for (const Case& c : cases) {
        ScreenMemory screen;
        // Moves the cursor away from the home position first, so that reading row 1, column 1
        // below shows that the mode set brought it back.
        screen.place_cursor(5, 5);
        ASSERT_TRUE(screen.set_mode(c.number));
        EXPECT_EQ(screen.mode(), c.mode) << static_cast<int>(c.number);
        EXPECT_EQ(screen.cursor_row(), 1);
        EXPECT_EQ(screen.cursor_column(), 1);
        if (c.width_px == 0) {
            // A text screen answers -1 even for (0, 0), the same value that a graphics screen
            // gives for a position outside it.
            EXPECT_EQ(screen.read_pixel(0, 0), -1) << static_cast<int>(c.number);
            EXPECT_EQ(screen.text_at(1, c.mode.text_columns), ' ');
            continue;
        }
        // Columns run from 0 to width - 1: in 320 wide, 319 reads black and 320 is already off the
        // screen.
        EXPECT_EQ(screen.read_pixel(c.width_px - 1, 199), 0) << static_cast<int>(c.number);
        EXPECT_EQ(screen.read_pixel(c.width_px, 0), -1) << static_cast<int>(c.number);
    }
    ScreenMemory screen;
    EXPECT_EQ(screen.mode(), common::text_mode_80x25) << "the mode found at start";
    // A refused number returns false and must leave the current mode in force, which the next line
    // checks.
    EXPECT_FALSE(screen.set_mode(static_cast<VideoMode>(0x04)));
    EXPECT_EQ(screen.mode(), common::text_mode_80x25);
}

// Whatever was drawn in the mode before, pixels or text, the new mode starts
// black and blank, also when it is the same mode again.
TEST(ScreenModes, AModeSetClearsWhatWasDrawnBefore) {
    struct Case {
        VideoMode from;
        VideoMode to;
    };
    // The pairs cover the same mode twice, a change of width both ways, and a change between text
    // and graphics both ways.
    const Case cases[] = {
        {VideoMode::graphics_320x200, VideoMode::graphics_320x200},
        {VideoMode::graphics_640x200, VideoMode::graphics_320x200},
        {VideoMode::graphics_320x200, VideoMode::graphics_640x200},
        {VideoMode::text_40x25, VideoMode::text_40x25},
        {VideoMode::text_80x25, VideoMode::graphics_320x200},
        {VideoMode::graphics_320x200, VideoMode::text_40x25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.from)) + " to " +
                     std::to_string(static_cast<int>(c.to)));
        ScreenMemory screen;
        ASSERT_TRUE(screen.set_mode(c.from));
        // A diagonal from (0, 0) to (199, 199) fits both graphics sizes and passes through (5, 5),
        // the pixel read back after the second mode set.
        for (int i = 0; i < 200; ++i) {
            screen.write_pixel(i, i, 15);
        }
        screen.place_cursor(3, 3);
        // Text leaves something to clear in the text modes too, where there are no pixels to read.
        screen.write_line("VOKATRUL!");
        std::vector<std::uint8_t> picture;
        screen.draw_picture(picture);
        // Guards the check after the second mode set: if nothing had been drawn, an all-black
        // picture there would prove nothing about clearing.
        ASSERT_NE(std::count(picture.begin(), picture.end(), 0), std::ssize(picture));

        ASSERT_TRUE(screen.set_mode(c.to));
        screen.draw_picture(picture);
        EXPECT_EQ(std::count(picture.begin(), picture.end(), 0), std::ssize(picture));
        EXPECT_EQ(screen.read_pixel(5, 5), screen.is_graphics() ? 0 : -1);
    }
}

TEST(ScreenPixels, ReadGivesMinusOneOffScreenAndWriteKeepsTheLowBits) {
    ScreenMemory screen;
    screen.set_mode(VideoMode::graphics_320x200);
    // One position just beyond each of the four edges. The write must be dropped and the read must
    // answer -1, not wrap into a neighbouring row.
    for (const auto& [x, y] :
         std::vector<std::pair<int, int>>{{-1, 0}, {320, 0}, {0, -1}, {0, 200}}) {
        screen.write_pixel(x, y, 15);
        EXPECT_EQ(screen.read_pixel(x, y), -1) << x << "," << y;
    }
    struct Case {
        int colour;
        int stored;
    };
    // This mode keeps the low eight bits: 0x10F is 271 and leaves 15, 256 leaves 0, and -1 leaves
    // 255. The order matters, because the last case leaves a non-zero pixel for the count below.
    for (const Case c : {Case{15, 15}, Case{0x10F, 15}, Case{256, 0}, Case{-1, 255}}) {
        screen.write_pixel(319, 199, c.colour);
        EXPECT_EQ(screen.read_pixel(319, 199), c.stored) << c.colour;
    }
    // Nothing written off screen landed anywhere.
    std::vector<std::uint8_t> picture;
    screen.draw_picture(picture);
    // 320 * 200 is 64000 pixels; the one at (319, 199) still holds 255, so 63999 are black. A
    // stray write from the off-screen loop would lower the count.
    EXPECT_EQ(std::count(picture.begin(), picture.end(), 0), 63999);

    screen.set_mode(VideoMode::graphics_640x200);
    screen.write_pixel(639, 0, 15);
    // With two colours a single bit is kept: 15 is odd and stores 1, 14 is even and stores 0,
    // which puts the pixel out again.
    EXPECT_EQ(screen.read_pixel(639, 0), 1);
    screen.write_pixel(639, 0, 14);
    EXPECT_EQ(screen.read_pixel(639, 0), 0);
}

TEST(ScreenText, PaintsWholeCellsAndEndsTheLine) {
    ScreenMemory screen;
    screen.set_mode(VideoMode::graphics_320x200);
    // Nine characters from column 10 cover pixel columns 72 to 143. Row 75 lies within text row 10
    // (pixel rows 72 to 79), and row 80 is the first of text row 11.
    for (int x = 72; x < 144; ++x) {
        screen.write_pixel(x, 75, 15);  // lit pixels under the text
        screen.write_pixel(x, 80, 15);  // and in the row of cells below
    }
    screen.place_cursor(10, 10);
    screen.write_line("VOKATRUL!");
    // Matching whole glyphs here also proves that the lit line in row 75 was painted over where a
    // glyph is dark.
    for (int i = 0; i < 9; ++i) {
        EXPECT_TRUE(cell_shows(screen, 10, 10 + i, "VOKATRUL!"[i], 15));
    }
    // Columns 71 and 144 are the direct neighbours of the text on either side and must stay black.
    EXPECT_EQ(screen.read_pixel(71, 75), 0);
    EXPECT_EQ(screen.read_pixel(144, 75), 0);
    EXPECT_EQ(screen.read_pixel(100, 80), 15) << "only the text's own cells are painted";
    EXPECT_EQ(screen.cursor_row(), 11);
    EXPECT_EQ(screen.cursor_column(), 1);

    // The two-colour mode paints in its one colour.
    screen.set_mode(VideoMode::graphics_640x200);
    // Column 80 is the last one in this mode and covers pixel columns 632 to 639.
    screen.place_cursor(1, 80);
    screen.write_line("Q");
    EXPECT_TRUE(cell_shows(screen, 1, 80, 'Q', 1));
}

TEST(ScreenText, WrapsAtTheLastColumnAndScrollsBelowTheLastRow) {
    ScreenMemory screen;
    screen.set_mode(VideoMode::graphics_320x200);
    screen.place_cursor(1, 1);
    screen.write_line("T");
    screen.place_cursor(25, 40);
    screen.write_line("AB");  // A in the last cell, B wraps, the line end scrolls
    // The picture scrolls twice. A goes to (25, 40); the wrap scrolls it to row 24 and B lands at
    // (25, 1); the line end scrolls again, which leaves A in row 23, B in row 24 and row 25 blank.
    EXPECT_EQ(screen.cursor_row(), 25);
    EXPECT_TRUE(cell_shows(screen, 23, 40, 'A', 15));
    EXPECT_TRUE(cell_shows(screen, 24, 1, 'B', 15));
    EXPECT_TRUE(cell_shows(screen, 25, 1, ' ', 15));
    EXPECT_TRUE(cell_shows(screen, 1, 1, ' ', 15)) << "the top rows scrolled away";

    screen.set_mode(VideoMode::text_40x25);
    // Here the wrap happens away from the bottom: x and y fill columns 39 and 40, z goes to row 4,
    // and the line end moves to row 5 without a scroll.
    screen.place_cursor(3, 39);
    screen.write_line("xyz");
    EXPECT_EQ(screen.text_at(3, 39), 'x');
    EXPECT_EQ(screen.text_at(3, 40), 'y');
    EXPECT_EQ(screen.text_at(4, 1), 'z');
    EXPECT_EQ(screen.cursor_row(), 5);
}

TEST(ScreenPicture, ShowsWhatTheMonitorShowsInEachMode) {
    ScreenMemory screen;
    std::vector<std::uint8_t> picture;
    screen.set_mode(VideoMode::graphics_640x200);
    screen.write_pixel(3, 2, 1);
    screen.draw_picture(picture);
    ASSERT_EQ(picture.size(), 640U * 200U);
    // The picture is stored row by row, so (3, 2) is at 2 * 640 + 3 = 1283. It holds white, 15,
    // for a pixel that the screen memory itself keeps as 1.
    EXPECT_EQ(picture[2 * 640 + 3], 15);

    screen.set_mode(VideoMode::text_80x25);
    screen.place_cursor(2, 3);
    screen.write_line("I");
    screen.draw_picture(picture);
    // A text screen is drawn with cells of 8 x 8 pixels, so 80 columns and 25 rows give the same
    // size as the wide graphics mode.
    ASSERT_EQ(picture.size(), 640U * 200U);
    // The I's top bar in light grey on black; everything else black.
    EXPECT_EQ(picture[8 * 640 + 16 + 3], 7);
    // Counting grey and black against the total rules out a third colour, and requiring some grey
    // keeps a blank picture from passing.
    const auto grey = std::count(picture.begin(), picture.end(), 7);
    EXPECT_GT(grey, 0);
    EXPECT_EQ(std::count(picture.begin(), picture.end(), 0) + grey, 640L * 200L);
}

// Taking the changes also empties them. Tests call this and drop the result to start from a clean
// state, and has_changes() must be asked before it, not after.
std::vector<pc::PictureRect> changes_of(ScreenMemory& screen) {
    std::vector<pc::PictureRect> changes;
    screen.take_changes(changes);
    return changes;
}

TEST(ScreenChanges, AModeSetOrAScrollChangesTheWholePicture) {
    for (const auto& [number, width] :
         std::vector<std::pair<VideoMode, int>>{{VideoMode::graphics_320x200, 320},
                                                {VideoMode::graphics_640x200, 640},
                                                {VideoMode::text_40x25, 320},
                                                {VideoMode::text_80x25, 640}}) {
        ScreenMemory screen;
        screen.set_mode(number);
        EXPECT_TRUE(screen.has_changes());
        // Right and bottom are exclusive, so the whole picture is 0,0 to width,200. The 40-column
        // text screen counts as 320 wide, the 80-column one as 640.
        const std::vector<pc::PictureRect> whole{{0, 0, width, 200}};
        EXPECT_EQ(changes_of(screen), whole) << static_cast<int>(number);
        EXPECT_FALSE(screen.has_changes()) << "taken";
        EXPECT_TRUE(changes_of(screen).empty());
        screen.set_mode(number);
        EXPECT_EQ(changes_of(screen), whole) << "the same mode again clears the screen";
        // From the last row an empty line is nothing but its line end, which scrolls. The screen
        // is blank before and after, yet the whole picture is still reported.
        screen.place_cursor(25, 1);
        screen.write_line("");
        EXPECT_EQ(changes_of(screen), whole) << "a scroll moves every row";
    }
}

TEST(ScreenChanges, PixelWritesChangeTheirRowsSpans) {
    using Rects = std::vector<pc::PictureRect>;
    struct Case {
        const char* what;
        VideoMode number;
        std::vector<std::pair<int, int>> lit;  // (column, row) written white
        Rects changes;
    };
    // Changes are kept per row in spans of 8 columns at 320 wide and 16 at 640. Column 5 gives 0
    // to 8, column 319 gives 312 to 320, and column 17 at 640 gives 16 to 32. Touching spans in a
    // row merge, and so do consecutive rows with equal spans.
    const Case cases[] = {
        {"one pixel: its row, 8 columns", VideoMode::graphics_320x200, {{5, 7}}, {{0, 7, 8, 8}}},
        {"the last column", VideoMode::graphics_320x200, {{319, 199}}, {{312, 199, 320, 200}}},
        {"two in one span", VideoMode::graphics_320x200, {{0, 3}, {7, 3}}, {{0, 3, 8, 4}}},
        {"neighbouring spans join", VideoMode::graphics_320x200, {{7, 3}, {8, 3}}, {{0, 3, 16, 4}}},
        {"apart in a row",
         VideoMode::graphics_320x200,
         {{5, 3}, {100, 3}},
         {{0, 3, 8, 4}, {96, 3, 104, 4}}},
        {"rows below each other with the same span",
         VideoMode::graphics_320x200,
         {{9, 10}, {12, 11}, {15, 12}},
         {{8, 10, 16, 13}}},
        {"a row between them unchanged",
         VideoMode::graphics_320x200,
         {{9, 10}, {9, 12}},
         {{8, 10, 16, 11}, {8, 12, 16, 13}}},
        {"16 columns a span in 640 wide", VideoMode::graphics_640x200, {{17, 0}}, {{16, 0, 32, 1}}},
        {"off the screen", VideoMode::graphics_320x200, {{320, 0}, {0, -1}}, {}},
    };
    for (const Case& c : cases) {
        ScreenMemory screen;
        screen.set_mode(c.number);
        // Takes the whole-picture change of the mode set, which would otherwise swallow the small
        // rectangles expected below.
        changes_of(screen);
        for (const auto& [x, y] : c.lit) {
            screen.write_pixel(x, y, 15);
        }
        EXPECT_EQ(screen.has_changes(), !c.changes.empty()) << c.what;
        EXPECT_EQ(changes_of(screen), c.changes) << c.what;

        // The same colours again change nothing; black again changes it back.
        for (const auto& [x, y] : c.lit) {
            screen.write_pixel(x, y, 15);
        }
        EXPECT_FALSE(screen.has_changes()) << c.what;
        // Going back to black alters the same pixels, so the same rectangles come back. For the
        // off-screen case both lists stay empty.
        for (const auto& [x, y] : c.lit) {
            screen.write_pixel(x, y, 0);
        }
        EXPECT_EQ(changes_of(screen), c.changes) << c.what;
    }
}

// Whether every pixel that differs between two pictures lies in one of the
// changes, and every change inside `bound`.
::testing::AssertionResult changes_cover(const std::vector<std::uint8_t>& before,
                                         const std::vector<std::uint8_t>& after, int width,
                                         const std::vector<pc::PictureRect>& changes,
                                         const pc::PictureRect& bound) {
    for (const pc::PictureRect& r : changes) {
        // Edges are compared as half-open, so a change may end exactly on the bound's right or
        // bottom edge.
        if (r.left < bound.left || r.top < bound.top || r.right > bound.right ||
            r.bottom > bound.bottom) {
            return ::testing::AssertionFailure()
                   << "a change at " << r.left << "," << r.top << " outside the text";
        }
    }
    for (std::size_t i = 0; i < after.size(); ++i) {
        // Turns the index back into a position: 5139 at width 640 is column 19, row 8. Both
        // pictures must be of the same size, since one index serves the two.
        const int x = static_cast<int>(i) % width;
        const int y = static_cast<int>(i) / width;
        const bool covered = std::any_of(changes.begin(), changes.end(), [&](const auto& r) {
            return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
        });
        // Only a differing pixel needs cover. A change may include pixels that stayed the same,
        // because its edges are rounded out to whole spans.
        if (before[i] != after[i] && !covered) {
            return ::testing::AssertionFailure() << "pixel " << x << "," << y << " not reported";
        }
    }
    return ::testing::AssertionSuccess();
}

TEST(ScreenChanges, TextChangesItsCellsAndTheSameTextAgainIsNoChange) {
    struct Case {
        VideoMode number;
        int row, column;
        pc::PictureRect cells;  // of the text "VOKATRUL!", to whole spans
    };
    // At 320 wide the cells already end on spans. At 640 they need not: text from column 2 covers
    // 8 to 80 and is widened to 0 to 80, and text from column 3 covers 16 to 88 and is widened to
    // 16 to 96.
    for (const Case c : {Case{VideoMode::graphics_320x200, 10, 10, {72, 72, 144, 80}},
                         Case{VideoMode::graphics_640x200, 1, 2, {0, 0, 80, 8}},
                         Case{VideoMode::text_40x25, 24, 1, {0, 184, 72, 192}},
                         Case{VideoMode::text_80x25, 2, 3, {16, 8, 96, 16}}}) {
        SCOPED_TRACE(static_cast<int>(c.number));
        ScreenMemory screen;
        screen.set_mode(c.number);
        changes_of(screen);
        std::vector<std::uint8_t> before;
        std::vector<std::uint8_t> after;
        screen.draw_picture(before);
        screen.place_cursor(c.row, c.column);
        screen.write_line("VOKATRUL!");
        screen.draw_picture(after);
        // Drawing the picture above does not use up the changes; they are still there to be taken
        // here.
        const std::vector<pc::PictureRect> changes = changes_of(screen);
        EXPECT_FALSE(changes.empty());
        EXPECT_TRUE(changes_cover(before, after, screen.picture_width_px(), changes, c.cells));
        // Drawn only where it changed, the picture before is the picture after.
        std::vector<std::uint8_t> redrawn = before;
        // Draws just the changed rectangles over the old picture. A changed pixel missing from
        // them would keep its old value and break the comparison.
        screen.draw_picture(redrawn, changes);
        EXPECT_EQ(redrawn, after);
    }

    ScreenMemory screen;
    screen.set_mode(VideoMode::graphics_320x200);
    screen.place_cursor(10, 10);
    screen.write_line("VOKATRUL!");
    changes_of(screen);
    // The line end left the cursor in row 11, so it has to be set back to hit the same cells.
    screen.place_cursor(10, 10);
    screen.write_line("VOKATRUL!");
    EXPECT_FALSE(screen.has_changes()) << "the caption of every frame";

    // A star on the caption, and the caption over it: that glyph row alone.
    screen.write_pixel(72, 75, screen.read_pixel(72, 75) == 0 ? 15 : 0);
    // Takes the star's own change, so that what is reported next comes from the repaint alone.
    changes_of(screen);
    screen.place_cursor(10, 10);
    screen.write_line("VOKATRUL!");
    // One pixel differs from the glyph, so one span of one row is reported: columns 72 to 80 of
    // pixel row 75, not the full height of the cell.
    EXPECT_EQ(changes_of(screen), (std::vector<pc::PictureRect>{{72, 75, 80, 76}}));

    screen.set_mode(VideoMode::text_80x25);
    screen.place_cursor(2, 3);
    screen.write_line("I");
    changes_of(screen);
    screen.place_cursor(2, 3);
    screen.write_line("I");
    EXPECT_FALSE(screen.has_changes()) << "the same character again on a text screen";
}

// A star on a pixel: lit where it was dark, put out where it was lit.
void flip(ScreenMemory& screen, int column, int row, int colour) {
    // Reads before writing so that the pixel really changes, whatever the glyph shows there. The
    // colour must not be stored as 0; at 640 wide that means an odd one.
    screen.write_pixel(column, row, screen.read_pixel(column, row) == 0 ? colour : 0);
}

// The caption is written again every frame, and a cell that still shows its
// character is passed over. Whatever came over the cell since it was painted,
// the next paint shows the glyph whole again and reports what it changed.
TEST(ScreenChanges, TheSameTextAgainShowsItsGlyphsWhateverCameOverThem) {
    struct Case {
        const char* what;
        VideoMode number;
        // A plain function pointer is enough, as the lambdas in the table capture nothing and get
        // the screen passed in.
        void (*disturb)(ScreenMemory&);  // after the paint of "AB" in row 10, column 10
    };
    const Case cases[] = {
        {"a star over a pixel, the change taken before the paint", VideoMode::graphics_320x200,
         [](ScreenMemory& s) {
             flip(s, 75, 73, 15);
             changes_of(s);
         }},
        {"a star over a pixel, not taken", VideoMode::graphics_320x200,
         [](ScreenMemory& s) { flip(s, 76, 77, 15); }},
        {"every pixel of a cell black", VideoMode::graphics_320x200,
         [](ScreenMemory& s) {
             // Pixel columns 80 to 87 and rows 72 to 79 are the cell of B, at row 10, column 11.
             for (int y = 72; y < 80; ++y) {
                 for (int x = 80; x < 88; ++x) {
                     s.write_pixel(x, y, 0);
                 }
             }
             changes_of(s);
         }},
        {"the second of a pair of cells in 640 wide", VideoMode::graphics_640x200,
         [](ScreenMemory& s) {
             flip(s, 84, 76, 1);
             changes_of(s);
         }},
        {"a scroll: the row below moves up into the cells", VideoMode::graphics_320x200,
         [](ScreenMemory& s) {
             // The scroll carries AB up to row 9 and brings blank row 11 into its place, so a note
             // that row 10 still shows AB would be out of date.
             s.place_cursor(25, 1);
             s.write_line("");
         }},
        {"a mode set", VideoMode::graphics_320x200,
         [](ScreenMemory& s) { s.set_mode(VideoMode::graphics_320x200); }},
        {"other text over the cells", VideoMode::graphics_640x200,
         [](ScreenMemory& s) {
             s.place_cursor(10, 10);
             s.write_line("BA");
             changes_of(s);
         }},
    };
    for (const Case& c : cases) {
        ScreenMemory screen;
        screen.set_mode(c.number);
        // The two-colour mode reads a lit pixel as 1, the other graphics mode as 15.
        const int colour = c.number == VideoMode::graphics_640x200 ? 1 : 15;
        screen.place_cursor(10, 10);
        screen.write_line("AB");
        c.disturb(screen);
        std::vector<std::uint8_t> before;
        // Taken after the disturbance, so the comparison covers what the second paint does and not
        // what came over the cells.
        screen.draw_picture(before);
        screen.place_cursor(10, 10);
        screen.write_line("AB");
        EXPECT_TRUE(cell_shows(screen, 10, 10, 'A', colour)) << c.what;
        EXPECT_TRUE(cell_shows(screen, 10, 11, 'B', colour)) << c.what;
        std::vector<std::uint8_t> after;
        screen.draw_picture(after);
        const int width = screen.picture_width_px();
        // The bound is the whole picture because cases that take nothing themselves still hold the
        // full change of a mode set or scroll. This call also empties the changes for the last
        // check.
        EXPECT_TRUE(changes_cover(before, after, width, changes_of(screen), {0, 0, width, 200}))
            << c.what;
        // With the glyphs whole again and the changes taken, a third paint must find nothing to
        // do.
        screen.place_cursor(10, 10);
        screen.write_line("AB");
        EXPECT_FALSE(screen.has_changes()) << c.what << ": painted once more";
    }
}

}  // namespace
