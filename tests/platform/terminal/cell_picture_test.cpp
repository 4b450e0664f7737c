// The screen in text cells: the pooling that keeps every lit pixel, the braille
// that libchafa picks for the pooled dots, the caption as characters, and the
// bytes that bring the cells up to date.
#include "platform/terminal/cell_picture.hpp"

#include <gtest/gtest.h>

#include <string>

#include "platform/screen/screen_memory.hpp"
#include "platform/terminal/cell_output.hpp"
#include "platform/terminal/dot_pooling.hpp"
#include "platform/terminal/screen_text.hpp"

namespace {

using platform::CellLayout;
using platform::LitGrid;

constexpr int screen_width = 320;
constexpr int screen_height = 200;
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

// The screen in mode 13h with `text` written at text row 11, column 11 (from 1).
std::vector<std::uint8_t> screen_with(std::string_view text,
                                      std::initializer_list<std::pair<int, int>> stars = {}) {
    platform::ScreenMemory screen;
    screen.set_mode(common::VideoMode::graphics_320x200);
    screen.place_cursor(11, 11);
    screen.write_line(text);
    for (const auto& [x, y] : stars) {
        screen.write_pixel(x, y, 15);
    }
    std::vector<std::uint8_t> indices;
    screen.draw_picture(indices);
    return indices;
}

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

// A layout's cells as UTF-8, one line per row.
std::string lines_of(const std::vector<char32_t>& cells, const CellLayout& layout) {
    std::string text;
    for (int row = 0; row < layout.rows; ++row) {
        for (int column = 0; column < layout.columns; ++column) {
            platform::append_utf8(text,
                                  cells[static_cast<std::size_t>(row) * layout.columns + column]);
        }
        text += "\n";
    }
    return text;
}

TEST(CellPicture, BrailleShowsEveryPatternOfDotsExactly) {
    // 256 cells in a row, one for each pattern, on a 512 x 4 screen of dots:
    // each pixel of a 512-pixel-wide picture is one dot.
    const CellLayout layout{0, 0, 256, 1};
    platform::CellPicture picture(layout);
    std::vector<std::uint8_t> indices(std::size_t{512} * screen_height, 0);
    // Braille dots 1-8 by bit: (column, row) within the cell.
    const int dot_x[8] = {0, 0, 0, 1, 1, 1, 0, 1};
    const int dot_y[8] = {0, 1, 2, 0, 1, 2, 3, 3};
    for (int pattern = 0; pattern < 256; ++pattern) {
        for (int bit = 0; bit < 8; ++bit) {
            if ((pattern & (1 << bit)) != 0) {
                // Dot row y covers the pixel rows 50 y to 50 y + 49.
                for (int y = dot_y[bit] * 50; y < dot_y[bit] * 50 + 50; ++y) {
                    indices[static_cast<std::size_t>(y) * 512 +
                            static_cast<std::size_t>(pattern) * 2 + dot_x[bit]] = 15;
                }
            }
        }
    }
    const std::vector<char32_t> cells = picture.cells_of(indices, 512);
    for (int pattern = 0; pattern < 256; ++pattern) {
        const char32_t want = pattern == 0 ? U' ' : static_cast<char32_t>(0x2800 + pattern);
        EXPECT_EQ(static_cast<unsigned>(cells[static_cast<std::size_t>(pattern)]),
                  static_cast<unsigned>(want))
            << "pattern " << pattern;
    }
}

TEST(CellPicture, CaptionIsTextAt80x25AndAStarIsADot) {
    const CellLayout layout = platform::lay_out_cells({80, 25});
    platform::CellPicture picture(layout);
    const std::string text =
        lines_of(picture.cells_of(screen_with("VOKATRUL!", {{300, 20}}), screen_width), layout);
    EXPECT_NE(text.find("VOKATRUL!"), std::string::npos) << text;
    // Nothing else of the caption is left as dots: its row holds the
    // characters, blanks and the one star's dot.
    int dots = 0;
    for (std::size_t at = text.find("\xE2\xA0"); at != std::string::npos;
         at = text.find("\xE2\xA0", at + 1)) {
        ++dots;
    }
    for (std::size_t at = text.find("\xE2\xA1"); at != std::string::npos;
         at = text.find("\xE2\xA1", at + 1)) {
        ++dots;
    }
    EXPECT_EQ(dots, 1) << text;
}

TEST(CellOutput, OnlyChangedCellsAreWritten) {
    const CellLayout layout{10, 2, 12, 2};  // cells 11-22 of rows 3 and 4, from 1
    const std::vector<char32_t> blank(24, U' ');
    std::vector<char32_t> wanted = blank;
    EXPECT_EQ(platform::cell_changes(blank, wanted, layout), "") << "nothing changed";

    wanted[0] = U'\u2801';
    wanted[2] = U'x';  // two cells on: the one between is written again
    wanted[9] = U'y';  // far on: a jump
    wanted[13] = U'\u2840';
    EXPECT_EQ(platform::cell_changes(blank, wanted, layout),
              "\x1B[3;11H\xE2\xA0\x81 x\x1B[6Cy"
              "\x1B[4;12H\xE2\xA1\x80");
}

}  // namespace
