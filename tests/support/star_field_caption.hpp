// Where the star field writes its caption on the 320 x 200 screen, pixel by
// pixel, taken from the star field's own caption and cursor position and the
// screen's glyphs, and whether a picture of the screen shows it: for the
// tests that look at the window or the terminal from outside.
#pragma once

#include <algorithm>
#include <vector>

#include "xvfb_server.hpp"

namespace stars_test {

struct CaptionPixel {
    int column = 0;  // of the screen, from 0
    int row = 0;
    bool lit = false;
};

// Every pixel of the caption's text cells, lit or not.
const std::vector<CaptionPixel>& caption_pixels();

// Whether screen pixel (column, row) lies in the caption's text cells.
bool in_caption(int column, int row);

// Whether `shot` shows the caption: white where a glyph is lit, black
// everywhere else in its cells. `at` places screen pixels in the shot, as
// at.x(column) and at.y(row).
template <typename ScreenToShot>
bool shows_caption(const Screenshot& shot, const ScreenToShot& at) {
    return std::ranges::all_of(caption_pixels(), [&](const CaptionPixel& pixel) {
        const int x = at.x(pixel.column);
        const int y = at.y(pixel.row);
        return pixel.lit ? shot.is_white(x, y) : shot.is_black(x, y);
    });
}

}  // namespace stars_test
