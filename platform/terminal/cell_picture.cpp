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
constexpr int patterns = 256;

// Dot (column, row) of a braille cell for each bit of its pattern; a cell of
// ASCII has the first two, the left column's upper dots.
constexpr std::array<int, 8> dot_column{0, 0, 0, 0, 1, 1, 1, 1};
constexpr std::array<int, 8> dot_row{0, 1, 2, 3, 0, 1, 2, 3};
constexpr int braille_dots_per_column = 2;
constexpr int braille_dots_per_row = 4;
constexpr int ascii_dots_per_row = 2;

}  // namespace

CellCharacters cell_characters_for(bool answers_as_linux_console, std::string_view term) {
    const bool linux_term = term == "linux" || term.starts_with("linux-");
    return answers_as_linux_console || linux_term ? CellCharacters::ascii : CellCharacters::braille;
}

const CellPicture::Patterns& CellPicture::ascii_of_patterns() {
    static const Patterns table = [] {
        Patterns characters{};
        characters.fill(U' ');
        characters[1] = U'\'';
        characters[2] = U'.';
        characters[3] = U':';
        return characters;
    }();
    return table;
}

const CellPicture::Patterns& CellPicture::braille_of_patterns() {
    static const Patterns table = [] {
        // All patterns side by side in one row of cells, white dots on black.
        constexpr int width_px = patterns * braille_dots_per_column * px_per_dot;
        constexpr int height_px = braille_dots_per_row * px_per_dot;
        std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width_px) * height_px * 4, 0);
        for (std::size_t i = 3; i < rgba.size(); i += 4) {
            rgba[i] = 0xFF;
        }
        for (int pattern = 0; pattern < patterns; ++pattern) {
            for (std::size_t bit = 0; bit < 8; ++bit) {
                if ((pattern & (1 << bit)) == 0) {
                    continue;
                }
                const int left = (pattern * braille_dots_per_column + dot_column[bit]) * px_per_dot;
                const int top = dot_row[bit] * px_per_dot;
                for (int y = top; y < top + px_per_dot; ++y) {
                    for (int x = left; x < left + px_per_dot; ++x) {
                        std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width_px + x) * 4];
                        p[0] = p[1] = p[2] = 0xFF;
                    }
                }
            }
        }
        chafa_set_n_threads(1);
        ChafaSymbolMap* symbols = chafa_symbol_map_new();
        chafa_symbol_map_add_by_tags(symbols, CHAFA_SYMBOL_TAG_BRAILLE);
        ChafaCanvasConfig* config = chafa_canvas_config_new();
        chafa_canvas_config_set_geometry(config, patterns, 1);
        chafa_canvas_config_set_symbol_map(config, symbols);
        chafa_canvas_config_set_canvas_mode(config, CHAFA_CANVAS_MODE_FGBG);
        chafa_canvas_config_set_fg_color(config, 0xFFFFFF);
        chafa_canvas_config_set_bg_color(config, 0x000000);
        chafa_canvas_config_set_dither_mode(config, CHAFA_DITHER_MODE_NONE);
        chafa_canvas_config_set_preprocessing_enabled(config, FALSE);
        ChafaCanvas* canvas = chafa_canvas_new(config);
        chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGBA8_UNASSOCIATED, rgba.data(), width_px,
                                     height_px, width_px * 4);
        Patterns characters{};
        for (int pattern = 0; pattern < patterns; ++pattern) {
            const char32_t c = chafa_canvas_get_char_at(canvas, pattern, 0);
            characters[static_cast<std::size_t>(pattern)] = c == braille_blank || c == 0 ? U' ' : c;
        }
        chafa_canvas_unref(canvas);
        chafa_canvas_config_unref(config);
        chafa_symbol_map_unref(symbols);
        return characters;
    }();
    return table;
}

CellPicture::CellPicture(const CellLayout& layout, CellCharacters characters) : layout_(layout) {
    if (characters == CellCharacters::ascii) {
        layout_.dots_per_column = 1;
        layout_.dots_per_row = ascii_dots_per_row;
        characters_ = &ascii_of_patterns();
    } else {
        characters_ = &braille_of_patterns();
    }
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
                const auto first = static_cast<std::ptrdiff_t>(run.column) * glyph_px;
                const auto past = first + static_cast<std::ptrdiff_t>(run.text.size()) * glyph_px;
                std::fill(line + first, line + past, 0);
            }
        }
    }
    const LitGrid dots = pool_dots(lit, width_px, height_px, dots_wide, dots_high);
    const Patterns& characters = *characters_;
    const std::size_t dots_per_cell =
        static_cast<std::size_t>(layout_.dots_per_column) * layout_.dots_per_row;
    std::vector<char32_t> cells(static_cast<std::size_t>(layout_.columns) * layout_.rows);
    for (int row = 0; row < layout_.rows; ++row) {
        for (int column = 0; column < layout_.columns; ++column) {
            unsigned pattern = 0;
            for (std::size_t bit = 0; bit < dots_per_cell; ++bit) {
                const int x = column * layout_.dots_per_column + dot_column[bit];
                const int y = row * layout_.dots_per_row + dot_row[bit];
                pattern |= dots[static_cast<std::size_t>(y) * dots_wide + x] != 0 ? 1U << bit : 0U;
            }
            cells[static_cast<std::size_t>(row) * layout_.columns + column] = characters[pattern];
        }
    }

    for (const TextRun& run : runs) {
        // From the cell of the run's first pixel, in the cell row of its middle,
        // cut at the cell of its last pixel (a terminal narrower than the screen's
        // text has fewer cells than the run has characters).
        const int first_px = run.column * glyph_px;
        const int past_px = (run.column + static_cast<int>(run.text.size())) * glyph_px;
        const int first = first_px * dots_wide / width_px / layout_.dots_per_column;
        const int past = std::max(
            first + 1, ((past_px - 1) * dots_wide / width_px) / layout_.dots_per_column + 1);
        const int row =
            (run.row * glyph_px + glyph_px / 2) * dots_high / height_px / layout_.dots_per_row;
        const int count = std::min<int>(static_cast<int>(run.text.size()), past - first);
        for (int i = 0; i < count && first + i < layout_.columns; ++i) {
            cells[static_cast<std::size_t>(row) * layout_.columns + first + i] =
                static_cast<unsigned char>(run.text[static_cast<std::size_t>(i)]);
        }
    }
    return cells;
}

}  // namespace platform
