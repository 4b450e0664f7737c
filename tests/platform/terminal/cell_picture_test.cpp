// The screen in text cells: Unicode's braille for the pooled dots, or on the
// Linux console ASCII, and the caption as characters.
#include "platform/terminal/cell_picture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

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

// The characters of a row of 256 braille cells on a 512 x 4 screen of dots,
// dot (column, row) of cell i lit where `lit(i, column, row)`: each pixel
// column of a 512-pixel-wide picture is one column of dots, 50 rows of pixels
// one row of dots.
std::vector<char32_t> braille_of_cells(
    const std::function<bool(std::size_t cell, std::size_t column, std::size_t row)>& lit) {
    const CellLayout layout{0, 0, 256, 1};
    platform::CellPicture picture(layout, platform::CellCharacters::braille);
    std::vector<std::uint8_t> indices(std::size_t{512} * screen_height, 0);
    for (std::size_t cell = 0; cell < 256; ++cell) {
        for (std::size_t row = 0; row < 4; ++row) {
            for (std::size_t column = 0; column < 2; ++column) {
                for (std::size_t y = row * 50; lit(cell, column, row) && y < row * 50 + 50; ++y) {
                    indices[y * 512 + cell * 2 + column] = 15;
                }
            }
        }
    }
    return picture.cells_of(indices, 512);
}

TEST(CellPicture, BrailleCellsAreUnicodesPatternsOfTheirDots) {
    const struct {
        const char* name;
        std::array<std::string_view, 4> dots;  // the rows, 'o' for a dot
        char32_t want;
    } cases[] = {
        {"no dot: a space, not the blank pattern", {"..", "..", "..", ".."}, U' '},
        {"the top left dot only", {"o.", "..", "..", ".."}, U'\u2801'},
        {"the top right dot only", {".o", "..", "..", ".."}, U'\u2808'},
        {"the bottom left dot only", {"..", "..", "..", "o."}, U'\u2840'},
        {"the bottom right dot only", {"..", "..", "..", ".o"}, U'\u2880'},
        {"the left column", {"o.", "o.", "o.", "o."}, U'\u2847'},
        {"the right column", {".o", ".o", ".o", ".o"}, U'\u28B8'},
        {"the top row", {"oo", "..", "..", ".."}, U'\u2809'},
        {"the bottom row", {"..", "..", "..", "oo"}, U'\u28C0'},
        {"the six dots above the bottom row", {"oo", "oo", "oo", ".."}, U'\u283F'},
        {"a checkerboard", {"o.", ".o", "o.", ".o"}, U'\u2895'},
        {"all eight", {"oo", "oo", "oo", "oo"}, U'\u28FF'},
    };
    const std::vector<char32_t> cells =
        braille_of_cells([&](std::size_t cell, std::size_t column, std::size_t row) {
            return cell < std::size(cases) && cases[cell].dots[row][column] == 'o';
        });
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(static_cast<unsigned>(cells[i]), static_cast<unsigned>(cases[i].want))
            << cases[i].name;
    }
}

TEST(CellPicture, BrailleShowsEveryPatternOfDotsExactly) {
    // Unicode numbers the dots 1 to 3 down the left column, 4 to 6 down the
    // right one, and 7 and 8 the row below them, left and right; dot n is
    // bit n - 1 of the character after U+2800. Cell i shows U+2800 + i.
    const std::vector<char32_t> cells =
        braille_of_cells([](std::size_t cell, std::size_t column, std::size_t row) {
            const std::size_t dot = row < 3 ? 3 * column + row + 1 : 7 + column;
            return (cell >> (dot - 1) & 1U) != 0;
        });
    for (std::size_t pattern = 0; pattern < 256; ++pattern) {
        const char32_t want = pattern == 0 ? U' ' : static_cast<char32_t>(0x2800 + pattern);
        EXPECT_EQ(static_cast<unsigned>(cells[pattern]), static_cast<unsigned>(want))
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
    constexpr auto ascii = platform::CellCharacters::ascii;
    constexpr auto braille = platform::CellCharacters::braille;
    struct Case {
        const char* name;
        const char* term;
        const char* device;
        bool answers_as_vt102;
        platform::CellCharacters want;
    };
    const Case cases[] = {
        {"TERM=linux", "linux", "/dev/pts/3", false, ascii},
        {"TERM=linux-16color", "linux-16color", "", false, ascii},
        {"the console's answer on its own device, another TERM", "xterm", "/dev/tty2", true, ascii},
        {"the console's answer on /dev/console", "xterm-256color", "/dev/console", true, ascii},
        {"the answer where TERM says nothing", "", "/dev/pts/3", true, ascii},
        {"the answer under TERM=vt102", "vt102", "/dev/pts/3", true, ascii},
        {"alacritty: the answer under its own TERM", "alacritty", "/dev/pts/3", true, braille},
        {"st: the answer under its own TERM", "st-256color", "/dev/pts/4", true, braille},
        {"xterm", "xterm-256color", "/dev/pts/0", false, braille},
        {"no TERM, no answer", "", "", false, braille},
        {"a name that only begins so", "linuxish", "", false, braille},
        {"a pseudo-terminal named like a console is none", "xterm", "/dev/ttyS0", true, braille},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::cell_characters_for(c.answers_as_vt102, c.term, c.device), c.want)
            << c.name;
    }
}

}  // namespace
