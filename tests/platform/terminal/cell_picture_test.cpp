// The screen in text cells: the braille that libchafa picks for the pooled
// dots, or on the Linux console ASCII, and the caption as characters.
#include "platform/terminal/cell_picture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "caption_screen.hpp"
#include "platform/terminal/cell_output.hpp"

namespace {

using platform::CellLayout;
using terminal_test::screen_height;
using terminal_test::screen_width;
using terminal_test::screen_with;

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
    platform::CellPicture picture(layout, platform::CellCharacters::braille);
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
    platform::CellPicture picture(layout, platform::CellCharacters::braille);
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

// On the Linux console a cell is two dots, one above the other, in ASCII
// that every console font has; the caption stays text, and no braille at all.
TEST(CellPicture, TheLinuxConsoleGetsTwoDotsACellInAscii) {
    const CellLayout four_cells{0, 0, 4, 1};
    platform::CellPicture dots(four_cells, platform::CellCharacters::ascii);
    // Each cell 80 pixels wide, each dot 100 rows high: cell 1 lit above,
    // cell 2 below, cell 3 in both.
    std::vector<std::uint8_t> indices(std::size_t{screen_width} * screen_height, 0);
    indices[static_cast<std::size_t>(10) * screen_width + 100] = 15;
    indices[static_cast<std::size_t>(150) * screen_width + 170] = 15;
    indices[static_cast<std::size_t>(99) * screen_width + 250] = 15;
    indices[static_cast<std::size_t>(100) * screen_width + 319] = 15;
    EXPECT_EQ(lines_of(dots.cells_of(indices, screen_width), four_cells), " '.:\n");

    const CellLayout layout = platform::lay_out_cells({80, 25});
    platform::CellPicture picture(layout, platform::CellCharacters::ascii);
    const std::string text =
        lines_of(picture.cells_of(screen_with("VOKATRUL!", {{300, 20}}), screen_width), layout);
    EXPECT_NE(text.find("VOKATRUL!"), std::string::npos) << text;
    EXPECT_EQ(text.find('\xE2'), std::string::npos) << "braille or other non-ASCII: " << text;
    EXPECT_EQ(
        std::count(text.begin(), text.end(), '\'') + std::count(text.begin(), text.end(), '.'), 1)
        << "the one star, as one dot: " << text;
}

TEST(CellPicture, AsciiOnlyOnTheLinuxConsole) {
    struct Case {
        const char* name;
        const char* term;
        bool answers_as_linux_console;
        platform::CellCharacters want;
    };
    const Case cases[] = {
        {"TERM=linux", "linux", false, platform::CellCharacters::ascii},
        {"TERM=linux-16color", "linux-16color", false, platform::CellCharacters::ascii},
        {"the console's Device Attributes under another TERM", "xterm", true,
         platform::CellCharacters::ascii},
        {"xterm", "xterm-256color", false, platform::CellCharacters::braille},
        {"no TERM", "", false, platform::CellCharacters::braille},
        {"a name that only begins so", "linuxish", false, platform::CellCharacters::braille},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::cell_characters_for(c.answers_as_linux_console, c.term), c.want)
            << c.name;
    }
}

}  // namespace
