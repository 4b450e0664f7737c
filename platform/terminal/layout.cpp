#include "platform/terminal/layout.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace platform {

namespace {

constexpr int unit_width_px = 320;
constexpr int unit_height_px = 240;
// A sixel image is drawn in bands of six pixel rows.
constexpr int sixel_band_px = 6;

constexpr int max_columns = 4096;
constexpr int max_rows = 2048;
constexpr int max_cell_width_px = 64;
constexpr int max_cell_height_px = 128;

int cells_for(int pixels, int cell_px) {
    return (pixels + cell_px - 1) / cell_px;
}

}  // namespace

TerminalSize believable_size(const TerminalSize& told) {
    TerminalSize size;
    size.columns = std::clamp(told.columns, 1, max_columns);
    size.rows = std::clamp(told.rows, 1, max_rows);
    if (told.columns <= 0 || told.rows <= 0 || told.width_px <= 0 || told.height_px <= 0) {
        return size;  // the pixels unknown
    }
    const int cell_width_px = told.width_px / told.columns;
    const int cell_height_px = told.height_px / told.rows;
    if (size.columns == told.columns && size.rows == told.rows &&
        cell_width_px <= max_cell_width_px && cell_height_px <= max_cell_height_px) {
        size.width_px = told.width_px;
        size.height_px = told.height_px;
        return size;
    }
    size.width_px = std::min(cell_width_px, max_cell_width_px) * size.columns;
    size.height_px = std::min(cell_height_px, max_cell_height_px) * size.rows;
    return size;
}

std::optional<PixelLayout> lay_out_pixels(const TerminalSize& told) {
    const TerminalSize size = believable_size(told);
    if (size.columns <= 0 || size.rows <= 1 || size.width_px <= 0 || size.height_px <= 0) {
        return std::nullopt;
    }
    PixelLayout layout;
    layout.cell_width_px = size.width_px / size.columns;
    layout.cell_height_px = size.height_px / size.rows;
    if (layout.cell_width_px <= 0 || layout.cell_height_px <= 0) {
        return std::nullopt;
    }
    const int usable_width_px = size.columns * layout.cell_width_px;
    const int usable_height_px = (size.rows - 1) * layout.cell_height_px;
    // The rows of cells of an image come in groups as high as a whole number of
    // sixel bands; the last image of the picture may be shorter.
    const int band_rows = sixel_band_px / std::gcd(sixel_band_px, layout.cell_height_px);
    layout.scale = std::min(
        {usable_width_px / unit_width_px, usable_height_px / unit_height_px, max_pixel_scale});
    if (layout.scale < 1) {
        return std::nullopt;
    }
    // A picture within the usable pixels is within the usable rows.
    layout.columns = cells_for(layout.picture_width_px(), layout.cell_width_px);
    layout.rows = cells_for(layout.picture_height_px(), layout.cell_height_px);
    layout.band_rows = band_rows;
    layout.left = (size.columns - layout.columns) / 2;
    layout.top = (size.rows - 1 - layout.rows) / 2;
    layout.offset_x_px = (layout.columns * layout.cell_width_px - layout.picture_width_px()) / 2;
    // A sixel image is cut to whole bands, the last one short of the rows
    // left (pixel_picture.hpp); the picture (whole bands itself) stays above
    // the cut.
    const int last_image_px = ((layout.rows - 1) % band_rows + 1) * layout.cell_height_px;
    const int drawn_height_px = layout.rows * layout.cell_height_px - last_image_px % sixel_band_px;
    layout.offset_y_px =
        std::min((layout.rows * layout.cell_height_px - layout.picture_height_px()) / 2,
                 drawn_height_px - layout.picture_height_px());
    return layout;
}

CellLayout lay_out_cells(const TerminalSize& told) {
    const TerminalSize size = believable_size(told);
    const int columns = std::min(size.columns, max_picture_columns);
    const int rows = std::min(size.rows, max_picture_rows);
    // How much taller than wide a cell is.
    double cell_shape = 2.0;
    if (size.width_px > 0 && size.height_px > 0) {
        cell_shape = (static_cast<double>(size.height_px) / size.rows) /
                     (static_cast<double>(size.width_px) / size.columns);
    }
    // Width in cells of a 4:3 picture `rows` high: 4/3 of its height in units
    // of a cell's width.
    CellLayout layout;
    layout.rows = rows;
    layout.columns = static_cast<int>(std::lround(rows * cell_shape * 4.0 / 3.0));
    if (layout.columns > columns) {
        layout.columns = columns;
        layout.rows = static_cast<int>(std::lround(columns * 3.0 / (4.0 * cell_shape)));
    }
    layout.columns = std::clamp(layout.columns, 1, columns);
    layout.rows = std::clamp(layout.rows, 1, rows);
    layout.left = (size.columns - layout.columns) / 2;
    layout.top = (size.rows - layout.rows) / 2;
    return layout;
}

}  // namespace platform
