#include "platform/terminal/cell_picture.hpp"

#include <chafa.h>

#include <algorithm>

#include "platform/screen/screen_memory.hpp"
#include "platform/terminal/dot_pooling.hpp"
#include "platform/terminal/screen_text.hpp"

namespace platform {

namespace {

constexpr char32_t braille_blank = U'\u2800';
constexpr int glyph_px = 8;

// libchafa matches each cell's 8 x 8 pixels against its symbols; a dot drawn
// as 2 x 2 pixels of a 4 x 8 cell gives it the exact braille pattern.
constexpr int px_per_dot = 2;

ChafaCanvas* new_braille_canvas(const CellLayout& layout) {
    chafa_set_n_threads(1);  // one cell grid a refresh: threads cost more than they give
    ChafaSymbolMap* symbols = chafa_symbol_map_new();
    chafa_symbol_map_add_by_tags(symbols, CHAFA_SYMBOL_TAG_BRAILLE);
    ChafaCanvasConfig* config = chafa_canvas_config_new();
    chafa_canvas_config_set_geometry(config, layout.columns, layout.rows);
    chafa_canvas_config_set_symbol_map(config, symbols);
    chafa_canvas_config_set_canvas_mode(config, CHAFA_CANVAS_MODE_FGBG);
    chafa_canvas_config_set_fg_color(config, 0xFFFFFF);
    chafa_canvas_config_set_bg_color(config, 0x000000);
    chafa_canvas_config_set_dither_mode(config, CHAFA_DITHER_MODE_NONE);
    chafa_canvas_config_set_preprocessing_enabled(config, FALSE);
    ChafaCanvas* canvas = chafa_canvas_new(config);
    chafa_canvas_config_unref(config);
    chafa_symbol_map_unref(symbols);
    return canvas;
}

}  // namespace

CellPicture::CellPicture(const CellLayout& layout)
    : layout_(layout), canvas_(new_braille_canvas(layout)) {}

CellPicture::~CellPicture() {
    chafa_canvas_unref(canvas_);
}

std::vector<char32_t> CellPicture::braille_of(const std::vector<std::uint8_t>& dots) {
    const int dots_wide = layout_.dots_wide();
    const int dots_high = layout_.dots_high();
    const int width_px = dots_wide * px_per_dot;
    const int height_px = dots_high * px_per_dot;
    rgba_.assign(static_cast<std::size_t>(width_px) * height_px * 4, 0);
    for (int y = 0; y < height_px; ++y) {
        const std::uint8_t* dot_row = &dots[static_cast<std::size_t>(y / px_per_dot) * dots_wide];
        std::uint8_t* out = &rgba_[static_cast<std::size_t>(y) * width_px * 4];
        for (int x = 0; x < width_px; ++x, out += 4) {
            const std::uint8_t value = dot_row[x / px_per_dot] != 0 ? 0xFF : 0x00;
            out[0] = out[1] = out[2] = value;
            out[3] = 0xFF;
        }
    }
    chafa_canvas_draw_all_pixels(canvas_, CHAFA_PIXEL_RGBA8_UNASSOCIATED, rgba_.data(), width_px,
                                 height_px, width_px * 4);
    std::vector<char32_t> cells(static_cast<std::size_t>(layout_.columns) * layout_.rows);
    for (int row = 0; row < layout_.rows; ++row) {
        for (int column = 0; column < layout_.columns; ++column) {
            const char32_t c = chafa_canvas_get_char_at(canvas_, column, row);
            cells[static_cast<std::size_t>(row) * layout_.columns + column] =
                c == braille_blank || c == 0 ? U' ' : c;
        }
    }
    return cells;
}

std::vector<char32_t> CellPicture::cells_of(std::span<const std::uint8_t> indices, int width_px) {
    const int height_px = ScreenMemory::height_px;
    LitGrid lit = lit_pixels(indices);
    const int dots_wide = layout_.dots_wide();
    const int dots_high = layout_.dots_high();

    // Where dots stand for more than a pixel each, the glyphs would be lost:
    // their cells are taken out of the dots and written as characters.
    std::vector<TextRun> runs;
    if (dots_wide < width_px || dots_high < height_px) {
        runs = find_text(lit, width_px, height_px);
        for (const TextRun& run : runs) {
            for (int y = run.row * glyph_px; y < (run.row + 1) * glyph_px; ++y) {
                auto* line = &lit[static_cast<std::size_t>(y) * width_px];
                std::fill(line + run.column * glyph_px,
                          line + (run.column + static_cast<int>(run.text.size())) * glyph_px, 0);
            }
        }
    }
    std::vector<char32_t> cells =
        braille_of(pool_dots(lit, width_px, height_px, dots_wide, dots_high));

    for (const TextRun& run : runs) {
        // From the cell of the run's first pixel, in the cell row of its middle,
        // cut at the cell of its last pixel (a terminal narrower than the screen's
        // text has fewer cells than the run has characters).
        const int first_px = run.column * glyph_px;
        const int past_px = (run.column + static_cast<int>(run.text.size())) * glyph_px;
        const int first = first_px * dots_wide / width_px / CellLayout::dots_per_column;
        const int past = std::max(
            first + 1, ((past_px - 1) * dots_wide / width_px) / CellLayout::dots_per_column + 1);
        const int row =
            (run.row * glyph_px + glyph_px / 2) * dots_high / height_px / CellLayout::dots_per_row;
        const int count = std::min<int>(static_cast<int>(run.text.size()), past - first);
        for (int i = 0; i < count && first + i < layout_.columns; ++i) {
            cells[static_cast<std::size_t>(row) * layout_.columns + first + i] =
                static_cast<unsigned char>(run.text[static_cast<std::size_t>(i)]);
        }
    }
    return cells;
}

}  // namespace platform
