// Where the 320 x 200 screen goes in a terminal of a given size. The screen is
// shown at 4:3, as a monitor showed it, and centred.
//
// In pixels, it is the largest whole multiple of 320 x 240 that fits: the
// columns of the screen are repeated a whole number of times and its rows
// 1.2 times as often. Pictures start at a cell's corner, so the picture is
// centred to the cell and its cells are centred in the terminal. A sixel image
// is drawn in bands of six pixel rows, so a picture drawn whole is sent in
// images as high as whole bands of whole cell rows (a cell row each when cells
// are 6, 12 or 18 pixels high, six rows of 13-pixel cells), and the last image
// is as high as the whole bands of the rows left; the picture, centred in its
// cells as far as it can be, lies above that cut. Its changes go in images cut
// to the changed cells (pixel_picture.hpp). The picture takes no more
// rows than its pixels need, so that a terminal whose cell height shares no
// factor with 6 (13, 17, 19 pixels) gets pixels whenever they fit. The last
// row of the terminal is never drawn on: a picture that reaches the bottom
// line would scroll the screen.
//
// In text cells, each cell holds 2 x 4 braille dots (or fewer, in the
// characters of a console's font: cell_picture.hpp), and the picture takes as
// many cells as keep 4:3 with the cell's own shape (1:2 when the terminal does
// not tell its pixel size).
//
// What a terminal tells of its size is believed only as far as a real one can
// have it, so that a terminal that lies (or a size set by hand) costs bounded
// memory and time (believable_size): at most 4096 x 2048 cells (a 16K display,
// 15360 x 8640 pixels, in a 4 x 8 font has 3840 x 1080), each at most
// 64 x 128 pixels (a 48-point font at twice the usual density). The picture
// itself is at most 8 times the screen (2560 x 1920 pixels, what a 4K display
// has room for) or, in text cells, 4 dots for each of the screen's pixels
// (640 x 200 cells): beyond that the work of a refresh grows with the area and
// shows nothing more. A larger picture is centred in the terminal all the same.
#pragma once

#include <optional>

namespace platform {

struct TerminalSize {
    int columns = 80;
    int rows = 24;
    int width_px = 0;  // 0 when the terminal does not tell
    int height_px = 0;
};

struct PixelLayout {
    int scale = 1;  // the picture is 320 * scale x 240 * scale pixels
    int cell_width_px = 0;
    int cell_height_px = 0;
    // The cells that hold the picture, from 0; the picture lies centred in
    // them, `offset_*_px` from their corner.
    int left = 0;
    int top = 0;
    int columns = 0;
    int rows = 0;
    int offset_x_px = 0;
    int offset_y_px = 0;
    // A picture drawn whole goes in images this many rows of cells high: the
    // fewest whose pixels are a whole number of six-pixel sixel bands; the
    // last one is as high as the rows left.
    int band_rows = 1;

    [[nodiscard]] int picture_width_px() const { return 320 * scale; }
    [[nodiscard]] int picture_height_px() const { return 240 * scale; }
};

struct CellLayout {
    // The cells of the picture, from 0.
    int left = 0;
    int top = 0;
    int columns = 1;
    int rows = 1;
    // 2 x 4 braille dots; the characters of the cells may hold fewer
    // (cell_picture.hpp).
    int dots_per_column = 2;
    int dots_per_row = 4;

    [[nodiscard]] int dots_wide() const { return columns * dots_per_column; }
    [[nodiscard]] int dots_high() const { return rows * dots_per_row; }
};

// The largest a picture is drawn.
inline constexpr int max_pixel_scale = 8;
inline constexpr int max_picture_columns = 640;
inline constexpr int max_picture_rows = 200;

// `told` within what a real terminal can have: columns and rows at most
// 4096 x 2048, cells at most 64 x 128 pixels (the pixels follow from the
// cells kept). A believable size stays exactly as told.
TerminalSize believable_size(const TerminalSize& told);

// Nothing when the terminal's pixel size is unknown or even the single size
// does not fit. Both lay out the believable size.
std::optional<PixelLayout> lay_out_pixels(const TerminalSize& told);

CellLayout lay_out_cells(const TerminalSize& told);

}  // namespace platform
