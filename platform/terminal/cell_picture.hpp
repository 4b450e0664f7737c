// The screen in a terminal's text cells: braille dots, white on black, each
// cell 2 x 4 dots pooled from the screen's pixels (dot_pooling.hpp), and where
// the dots are too coarse for the glyphs, the screen's text as characters
// (screen_text.hpp). Unicode's braille block holds a character for each of
// the 256 patterns of a cell's dots, a bit of its code point for each dot, so
// a cell's character is its pattern looked up in a table.
//
// A refresh redraws only the cells over the pixels that changed, and looks for
// text again only in the rows of the screen's text that changed: a few stars
// move between refreshes, and a large terminal has thousands of cells.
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

#include "common/pc/screen_memory.hpp"
#include "platform/terminal/dot_pooling.hpp"
#include "platform/terminal/layout.hpp"
#include "platform/terminal/screen_text.hpp"

namespace platform {

enum class CellCharacters { braille, ascii };

// ASCII on the Linux console, braille everywhere else. The console's font
// has no braille. It is known by TERM (linux, linux-16color, ...), or by its
// Device Attributes, a bare VT102 (ESC [ ? 6 c), on the console's own device
// (/dev/ttyN, /dev/console) or where TERM says nothing (unset, empty, dumb,
// vt100, vt102). Emulators in a desktop give that answer too (alacritty, st)
// and draw braille: under their own TERM the answer alone does not make a
// console. `term`: TERM's value; `device`: the terminal's device path, or "".
CellCharacters cell_characters_for(bool answers_as_vt102, std::string_view term,
                                   std::string_view device);

class CellPicture {
  public:
    // `layout`'s dots per cell are those of `characters`.
    CellPicture(const CellLayout& layout, CellCharacters characters);
    CellPicture(const CellPicture&) = delete;
    CellPicture& operator=(const CellPicture&) = delete;

    [[nodiscard]] const CellLayout& layout() const { return layout_; }

    // The characters of the layout's cells, row by row, for a picture of
    // `width_px` x 200 palette indices: U+0020 for a dark cell. `changes`
    // holds the rectangles of the picture that differ from the last call's;
    // the first call, and one for a picture of another width, draws all.
    const std::vector<char32_t>& cells_of(std::span<const std::uint8_t> indices, int width_px,
                                          std::span<const pc::PictureRect> changes);
    // The rows of cells that the last call drew anew, a flag each: the other
    // rows are as they were before it.
    [[nodiscard]] std::span<const std::uint8_t> redrawn_rows() const { return stale_rows_; }
    // Everything drawn anew.
    const std::vector<char32_t>& cells_of(std::span<const std::uint8_t> indices, int width_px);

  private:
    // The character of each pattern: bit n - 1 the braille dot n (1 to 3
    // down the left column, 4 to 6 down the right one, 7 and 8 below them).
    using Patterns = std::array<char32_t, 256>;
    static const Patterns& braille_of_patterns();
    static const Patterns& ascii_of_patterns();

    // The cells of the text found, which the text's characters cover: the
    // row, its first cell and the number of cells.
    struct TextCells {
        int row = 0;
        int first = 0;
        int count = 0;
    };

    void start(int width_px);
    void take_pixels(std::span<const std::uint8_t> indices, const pc::PictureRect& rect);
    void find_changed_text();
    void take_out_of_dots(const TextRun& run, std::uint8_t taken);
    [[nodiscard]] pc::PictureRect pixels_of_run(const TextRun& run) const;
    [[nodiscard]] TextCells cells_of_run(const TextRun& run) const;
    void mark_stale(const pc::PictureRect& rect);
    void mark_stale(int x, int y);
    void mark_stale(const TextCells& text);
    [[nodiscard]] bool shows_dot(PixelSpan xs, PixelSpan ys) const;
    void redraw_stale_cells();

    CellLayout layout_;
    const Patterns* characters_ = nullptr;

    int width_px_ = 0;                       // of the picture shown; 0 before the first
    bool finds_text_ = false;                // the dots are too coarse for the glyphs
    std::vector<DotSpan> dots_over_column_;  // for each pixel column, and row
    std::vector<DotSpan> dots_over_row_;
    std::vector<PixelSpan> pixels_of_dot_column_;  // for each column of dots, and row
    std::vector<PixelSpan> pixels_of_dot_row_;
    // The picture by the 8 x 8 cells of the screen's text: its lit pixels
    // (GlyphBits), the character each shows (0 for none), whether a pixel of
    // it changed since, and whether it lies in a run taken out of the dots,
    // which show the lit pixels of the other cells. A 320 x 200 picture is
    // 8 KB of bits, which stays in the processor's cache between refreshes.
    std::vector<GlyphBits> glyph_bits_;
    std::vector<char> glyph_characters_;
    std::vector<std::uint8_t> glyph_changed_;
    std::vector<std::uint8_t> in_text_;
    std::vector<std::vector<TextRun>> runs_;  // of each row of the screen's text
    std::vector<TextRun> new_runs_;
    std::vector<std::uint8_t> stale_;  // of each cell: drawn anew in this refresh
    std::vector<std::uint8_t> stale_rows_;
    std::vector<char32_t> cells_;
};

}  // namespace platform
