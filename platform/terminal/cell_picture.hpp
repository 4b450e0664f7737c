// The screen in a terminal's text cells: braille dots, white on black, each
// cell 2 x 4 dots pooled from the screen's pixels (dot_pooling.hpp), and where
// the dots are too coarse for the glyphs, the screen's text as characters
// (screen_text.hpp). The braille characters are chosen by libchafa, once for
// each of the 256 patterns of a cell's dots: matching every cell against the
// symbols at every refresh would cost most of a core in a large terminal.
//
// The Linux console draws from a font of 256 or 512 glyphs, and none of the
// fonts Debian ships for it (console-setup) has braille; the half blocks
// U+2580 and U+2584 are missing from most of them too (Lat15, the default for
// Western languages, among them), and even U+2588 from a few. Every one has
// ASCII: there a cell holds two dots, one above the other, drawn as "'" (the
// upper), "." (the lower) or ":" (both). The console is known by TERM=linux
// or by its Device Attributes, those of a bare VT102.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/terminal/layout.hpp"

namespace platform {

enum class CellCharacters { braille, ascii };

// ASCII on the Linux console, braille everywhere else. `term`: TERM's value.
CellCharacters cell_characters_for(bool answers_as_linux_console, std::string_view term);

class CellPicture {
  public:
    // `layout`'s dots per cell are those of `characters`.
    CellPicture(const CellLayout& layout, CellCharacters characters);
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
    static const Patterns& braille_of_patterns();
    static const Patterns& ascii_of_patterns();

    CellLayout layout_;
    const Patterns* characters_ = nullptr;
};

}  // namespace platform
