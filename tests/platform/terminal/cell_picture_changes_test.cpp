// CellPicture's cells redrawn only where the screen changed are the same
// cells, and so the same bytes to the terminal, as the whole picture drawn
// anew at every refresh; so is the screen's picture drawn only where it
// changed. The picture drawn anew is a slow reference of its own here: every
// pixel pooled, the text searched in every row, and each braille character
// put together from the numbers of its dots.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "common/pc/screen_memory.hpp"
#include "platform/terminal/cell_output.hpp"
#include "platform/terminal/cell_picture.hpp"
#include "platform/terminal/dot_pooling.hpp"
#include "platform/terminal/layout.hpp"
#include "platform/terminal/screen_text.hpp"

namespace {

using pc::PictureRect;
using pc::ScreenMemory;
using platform::CellCharacters;
using platform::CellLayout;

constexpr int glyph_px = 8;

// Lit dots of a cell: `dots[column][row]`.
char32_t character_of_dots(const bool dots[2][4], CellCharacters characters) {
    if (characters == CellCharacters::ascii) {
        const char32_t ascii[4] = {U' ', U'\'', U'.', U':'};
        return ascii[(dots[0][0] ? 1 : 0) | (dots[0][1] ? 2 : 0)];
    }
    // Unicode's braille: dots 1 to 3 down the left column, 4 to 6 down the
    // right one, 7 and 8 below them.
    const unsigned bits = (dots[0][0] ? 0x01U : 0U) | (dots[0][1] ? 0x02U : 0U) |
                          (dots[0][2] ? 0x04U : 0U) | (dots[1][0] ? 0x08U : 0U) |
                          (dots[1][1] ? 0x10U : 0U) | (dots[1][2] ? 0x20U : 0U) |
                          (dots[0][3] ? 0x40U : 0U) | (dots[1][3] ? 0x80U : 0U);
    return bits == 0 ? U' ' : static_cast<char32_t>(0x2800U + bits);
}

std::vector<char32_t> reference_cells(const std::vector<std::uint8_t>& indices, int width_px,
                                      CellLayout layout, CellCharacters characters) {
    if (characters == CellCharacters::ascii) {
        layout.dots_per_column = 1;
        layout.dots_per_row = 2;
    }
    const int height_px = ScreenMemory::height_px;
    platform::LitGrid lit = platform::lit_pixels(indices);
    const int dots_wide = layout.dots_wide();
    const int dots_high = layout.dots_high();
    std::vector<platform::TextRun> runs;
    if (dots_wide < width_px || dots_high < height_px) {
        runs = platform::find_text(lit, width_px, height_px);
        for (const auto& run : runs) {
            for (int y = run.row * glyph_px; y < (run.row + 1) * glyph_px; ++y) {
                for (int x = run.column * glyph_px;
                     x < (run.column + static_cast<int>(run.text.size())) * glyph_px; ++x) {
                    lit[static_cast<std::size_t>(y) * width_px + x] = 0;
                }
            }
        }
    }
    const platform::LitGrid dots =
        platform::pool_dots(lit, width_px, height_px, dots_wide, dots_high);
    std::vector<char32_t> cells(static_cast<std::size_t>(layout.columns) * layout.rows);
    for (int row = 0; row < layout.rows; ++row) {
        for (int column = 0; column < layout.columns; ++column) {
            bool cell_dots[2][4] = {};
            for (int dx = 0; dx < layout.dots_per_column; ++dx) {
                for (int dy = 0; dy < layout.dots_per_row; ++dy) {
                    const int x = column * layout.dots_per_column + dx;
                    const int y = row * layout.dots_per_row + dy;
                    cell_dots[dx][dy] = dots[static_cast<std::size_t>(y) * dots_wide + x] != 0;
                }
            }
            cells[static_cast<std::size_t>(row) * layout.columns + column] =
                character_of_dots(cell_dots, characters);
        }
    }
    for (const auto& run : runs) {
        const int first_px = run.column * glyph_px;
        const int past_px = (run.column + static_cast<int>(run.text.size())) * glyph_px;
        const int first = first_px * dots_wide / width_px / layout.dots_per_column;
        const int past = std::max(
            first + 1, ((past_px - 1) * dots_wide / width_px) / layout.dots_per_column + 1);
        const int row =
            (run.row * glyph_px + glyph_px / 2) * dots_high / height_px / layout.dots_per_row;
        for (int i = 0; i < static_cast<int>(run.text.size()) && i < past - first &&
                        first + i < layout.columns;
             ++i) {
            cells[static_cast<std::size_t>(row) * layout.columns + first + i] =
                static_cast<unsigned char>(run.text[static_cast<std::size_t>(i)]);
        }
    }
    return cells;
}

// A small reproducible generator, so that a failure names its step.
struct Random {
    std::uint32_t state = 12345;
    int below(int n) {
        state = state * 1664525U + 1013904223U;
        return static_cast<int>((state >> 8U) % static_cast<std::uint32_t>(n));
    }
};

struct Star {
    int x = 0;
    int y = 0;
    int dx = 0;
    int dy = 0;
};

// A run of the star field's kind on `screen`: stars that fly across the
// screen and its caption, the caption written, damaged, blanked and written
// anew, in both graphics modes and a text mode; after each step the cells of
// the changes against the reference.
void check_a_run(const CellLayout& layout, CellCharacters characters, int steps_a_mode) {
    platform::CellPicture picture(layout, characters);
    ScreenMemory screen;
    Random random;
    std::vector<PictureRect> changes;
    std::vector<std::uint8_t> indices;
    std::vector<char32_t> shown(static_cast<std::size_t>(layout.columns) * layout.rows, U' ');
    const auto compare = [&](const std::string& step) {
        // The picture as the terminal output keeps it: only the changes
        // drawn into it, the same as the whole picture drawn anew.
        screen.take_changes(changes);
        screen.draw_picture(indices, changes);
        std::vector<std::uint8_t> whole;
        screen.draw_picture(whole);
        ASSERT_EQ(indices, whole) << step << ": the picture drawn where it changed";
        const int width_px = screen.picture_width_px();
        const std::vector<char32_t>& cells = picture.cells_of(indices, width_px, changes);
        const std::vector<char32_t> want = reference_cells(whole, width_px, layout, characters);
        ASSERT_EQ(cells.size(), want.size()) << step;
        const auto differs = std::mismatch(cells.begin(), cells.end(), want.begin());
        ASSERT_TRUE(differs.first == cells.end())
            << step << ": cell " << (differs.first - cells.begin()) << " is U+" << std::hex
            << static_cast<unsigned>(*differs.first) << ", not U+"
            << static_cast<unsigned>(*differs.second);
        // The terminal is sent the rows that the refresh drew anew: the same
        // bytes as when every row is compared.
        ASSERT_EQ(platform::cell_changes(shown, cells, layout, picture.redrawn_rows()),
                  platform::cell_changes(shown, want, layout))
            << step;
        shown = want;
    };
    const struct {
        common::VideoMode mode;
        int width_px;
        int colours;
    } modes[] = {{common::VideoMode::graphics_320x200, 320, 256},
                 {common::VideoMode::graphics_640x200, 640, 2},
                 {common::VideoMode::graphics_320x200, 320, 256}};
    for (const auto& mode : modes) {
        screen.set_mode(mode.mode);
        std::vector<Star> stars(60);
        for (Star& star : stars) {
            star = {random.below(mode.width_px), random.below(200), random.below(7) - 3,
                    random.below(5) - 2};
        }
        for (int step = 0; step < steps_a_mode; ++step) {
            const std::string name =
                "width " + std::to_string(mode.width_px) + ", step " + std::to_string(step);
            if (step % 10 == 0) {
                // The caption, in turn written, blanked and a shorter one
                // beside where it was; a second line of text below it.
                const char* captions[] = {"VOKATRUL!", "         ", "  ABC"};
                screen.place_cursor(11, 11 + step % 3);
                screen.write_line(captions[(step / 10) % 3]);
                screen.place_cursor(12, 5);
                screen.write_line(step % 20 == 0 ? "x=1" : "   ");
            }
            for (Star& star : stars) {
                screen.write_pixel(star.x, star.y, 0);
                star.x += star.dx;
                star.y += star.dy;
                if (screen.read_pixel(star.x, star.y) < 0) {
                    star = {random.below(mode.width_px), random.below(200), random.below(7) - 3,
                            random.below(5) - 2};
                }
                // Mostly white; now and then a colour of the palette, some of
                // them black.
                const int colour = random.below(4) == 0 ? random.below(mode.colours) : 15;
                screen.write_pixel(star.x, star.y, colour);
            }
            ASSERT_NO_FATAL_FAILURE(compare(name));
        }
    }
    screen.set_mode(common::VideoMode::text_80x25);
    for (int step = 0; step < steps_a_mode; ++step) {
        screen.place_cursor(1 + random.below(25), 1 + random.below(80));
        screen.write_line(step % 2 == 0 ? "DIR" : "*");
        ASSERT_NO_FATAL_FAILURE(compare("text mode, step " + std::to_string(step)));
    }
}

TEST(CellPictureChanges, RedrawingTheChangesGivesTheCellsOfTheWholePicture) {
    const struct {
        const char* name;
        platform::TerminalSize size;
        CellCharacters characters;
        int steps_a_mode;
    } cases[] = {
        {"80 x 25", {80, 25}, CellCharacters::braille, 60},
        {"200 x 60: dots finer than the rows", {200, 60}, CellCharacters::braille, 60},
        {"12 x 5: many text rows in a cell row", {12, 5}, CellCharacters::braille, 60},
        {"square cells", {100, 40, 800, 640}, CellCharacters::braille, 40},
        {"the largest: no text", {1000, 300}, CellCharacters::braille, 15},
        {"the Linux console", {80, 25}, CellCharacters::ascii, 60},
        {"the Linux console, small", {30, 10}, CellCharacters::ascii, 40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        check_a_run(platform::lay_out_cells(c.size), c.characters, c.steps_a_mode);
    }
}

}  // namespace
