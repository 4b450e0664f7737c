// The screen in a terminal's text cells: braille dots, white on black, each
// cell 2 x 4 dots pooled from the screen's pixels (dot_pooling.hpp), and where
// the dots are too coarse for the glyphs, the screen's text as characters
// (screen_text.hpp). The braille characters are chosen by libchafa from the
// pooled dots.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/terminal/layout.hpp"

struct ChafaCanvas;  // libchafa's, kept out of the headers

namespace platform {

class CellPicture {
  public:
    explicit CellPicture(const CellLayout& layout);
    ~CellPicture();
    CellPicture(const CellPicture&) = delete;
    CellPicture& operator=(const CellPicture&) = delete;

    [[nodiscard]] const CellLayout& layout() const { return layout_; }

    // The characters of the layout's cells, row by row, for a picture of
    // `width_px` x 200 palette indices: U+0020 for a dark cell.
    std::vector<char32_t> cells_of(std::span<const std::uint8_t> indices, int width_px);

  private:
    std::vector<char32_t> braille_of(const std::vector<std::uint8_t>& dots);

    CellLayout layout_;
    ChafaCanvas* canvas_ = nullptr;
    std::vector<std::uint8_t> rgba_;
};

}  // namespace platform
