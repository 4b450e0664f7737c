#include "star_field_caption.hpp"

#include "common/pc/glyphs.hpp"
#include "stars/star_field.hpp"

namespace stars_test {

namespace {

using pc::glyph_size_px;

// The cursor's row and column count from 1, in text cells of the glyphs' size.
constexpr int caption_left_px = (stars::caption_column - 1) * glyph_size_px;
constexpr int caption_top_px = (stars::caption_row - 1) * glyph_size_px;
constexpr int caption_width_px = static_cast<int>(stars::caption.size()) * glyph_size_px;

std::vector<CaptionPixel> all_caption_pixels() {
    std::vector<CaptionPixel> pixels;
    for (std::size_t i = 0; i < stars::caption.size(); ++i) {
        const pc::Glyph& rows = pc::glyph(static_cast<unsigned char>(stars::caption[i]));
        for (int y = 0; y < glyph_size_px; ++y) {
            for (int x = 0; x < glyph_size_px; ++x) {
                const bool lit = (rows[static_cast<std::size_t>(y)] & (0x80U >> x)) != 0;
                pixels.push_back({caption_left_px + static_cast<int>(i) * glyph_size_px + x,
                                  caption_top_px + y, lit});
            }
        }
    }
    return pixels;
}

}  // namespace

const std::vector<CaptionPixel>& caption_pixels() {
    static const std::vector<CaptionPixel> pixels = all_caption_pixels();
    return pixels;
}

bool in_caption(int column, int row) {
    return column >= caption_left_px && column < caption_left_px + caption_width_px &&
           row >= caption_top_px && row < caption_top_px + glyph_size_px;
}

}  // namespace stars_test
