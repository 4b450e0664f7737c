// The characters on a graphics screen, found again in its pixels. The screen's
// text is drawn in 8 x 8 cells of our own glyphs; where a terminal's text cells
// are too coarse to show a glyph's pixels, the character itself is shown
// instead, so that the caption stays readable.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/terminal/dot_pooling.hpp"

namespace platform {

struct TextRun {
    int row = 0;  // of the screen's 8 x 8 cells, from 0
    int column = 0;
    std::string text;

    friend bool operator==(const TextRun&, const TextRun&) = default;
};

// The runs of neighbouring cells in a row that each show the glyph of a
// printable character other than the blank. A cell with up to two pixels
// changed still shows its glyph when the glyph has many pixels: a star that
// crosses the caption between its redraws does not turn a letter into dots.
std::vector<TextRun> find_text(const LitGrid& lit, int width_px, int height_px);

// The same in steps, for a picture that changes a few cells at a time: the
// character that an 8 x 8 cell shows, 0 for none; and the runs of a row from
// the characters of its cells, added to `runs`.
//
// A cell's 64 pixels, row by row from the top, the leftmost pixel of a row in
// its highest bit.
using GlyphBits = std::uint64_t;
inline GlyphBits pixel_bit(int x, int y) {
    return GlyphBits{1} << static_cast<unsigned>(63 - (y % 8) * 8 - x % 8);
}
char character_of_glyph_cell(GlyphBits bits);
void add_runs_of_row(int row, std::span<const char> characters, std::vector<TextRun>& runs);

}  // namespace platform
