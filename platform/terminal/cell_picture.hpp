// The screen in a terminal's text cells: braille dots, white on black, each
// cell 2 x 4 dots pooled from the screen's pixels (dot_pooling.hpp), and where
// the dots are too coarse for the glyphs, the screen's text as characters
// (screen_text.hpp). The braille characters are chosen by libchafa, once for
// each of the 256 patterns of a cell's dots: matching every cell against the
// symbols at every refresh would cost most of a core in a large terminal.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/terminal/layout.hpp"

namespace platform {

class CellPicture {
  public:
    explicit CellPicture(const CellLayout& layout);
    CellPicture(const CellPicture&) = delete;
    CellPicture& operator=(const CellPicture&) = delete;

    [[nodiscard]] const CellLayout& layout() const { return layout_; }

    // The characters of the layout's cells, row by row, for a picture of
    // `width_px` x 200 palette indices: U+0020 for a dark cell.
    std::vector<char32_t> cells_of(std::span<const std::uint8_t> indices, int width_px);

  private:
    // The character of each pattern: bit 0 the dot at the top left, then
    // down the left column, then down the right one.
    using Patterns = std::array<char32_t, 256>;
    static const Patterns& characters_of_patterns();

    CellLayout layout_;
};

}  // namespace platform
