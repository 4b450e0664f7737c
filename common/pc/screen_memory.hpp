// The memory behind the PC screen in its four modes, and what a monitor shows
// of it. Both displays (the paced one, in a window or the terminal, and the
// memory-only one) keep their screen here, so the drawing rules are the same
// wherever they are tested.
//
//   13h  320 x 200 pixels, one byte each (colour 0 to 255), text 40 x 25, colour 15
//   06h  640 x 200 pixels, two colours (0 and 1), text 80 x 25
//   01h  40 x 25 colour text
//   03h  80 x 25 colour text (the mode found at start)
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "common/display_mode.hpp"
#include "common/pc/glyphs.hpp"

namespace pc {

// Part of the picture, in its pixels: columns [left, right), rows [top, bottom).
struct PictureRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    friend bool operator==(const PictureRect&, const PictureRect&) = default;
};

class ScreenMemory {
  public:
    static constexpr int text_rows = 25;
    static constexpr int height_px = 200;

    ScreenMemory();

    // False, with nothing changed, for a mode number that is not one of the four.
    bool set_mode(common::VideoMode number);
    [[nodiscard]] common::DisplayMode mode() const { return mode_; }
    [[nodiscard]] bool is_graphics() const { return graphics_; }

    // -1 outside the screen and on a text screen. Inline: the frame loop reads
    // and writes every star's pixels through here.
    [[nodiscard]] int read_pixel(int column, int row) const {
        if (!on_screen(column, row)) {
            return -1;
        }
        return static_cast<int>(pixels_[static_cast<std::size_t>(row) * width_px_ + column]);
    }
    // Low 8 bits of `colour` (the low bit in the two-colour mode). False for a
    // point outside the screen, or on a text screen: nothing is written then.
    bool write_pixel(int column, int row, int colour) {
        if (!on_screen(column, row)) {
            return false;
        }
        const auto value = static_cast<Pixel>(static_cast<unsigned>(colour) & pixel_mask_);
        const std::size_t index = static_cast<std::size_t>(row) * width_px_ + column;
        Pixel& pixel = pixels_[index];
        if (pixel != value) {
            pixel = value;
            // The mark of a pixel is found from the pixel's own index: the
            // width is a multiple of 8, so the index over 8 is the mark of its
            // 8 columns in its row, a constant shift in every mode.
            marks_[index >> mark_shift] = Mark::written;
        }
        return true;
    }

    // Rows and columns from 1, held inside the text layout of the mode.
    void place_cursor(int row, int column);
    // Successive cells from the cursor, wrapping at the last column; then column
    // 1 of the next row. Below the last row the screen scrolls up one text row.
    void write_line(std::string_view text);
    [[nodiscard]] int cursor_row() const { return cursor_row_; }
    [[nodiscard]] int cursor_column() const { return cursor_column_; }

    // The character in a cell of a text screen (from 1), for a look at its contents.
    [[nodiscard]] char text_at(int row, int column) const;

    // What the monitor shows: width x 200 palette indices, row by row.
    [[nodiscard]] int picture_width_px() const { return width_px_; }
    void draw_picture(std::vector<std::uint8_t>& indices) const;
    // Only the pixels of `changes` drawn into `indices`, which holds the
    // picture as it was before them; the whole picture when it holds none of
    // this size.
    void draw_picture(std::vector<std::uint8_t>& indices,
                      std::span<const PictureRect> changes) const;
    // What changed in the picture since the last take: the whole picture after
    // a mode set or a scroll (true then), otherwise the changed spans of its
    // rows (to the nearest 1/40 of the width), rows with the same span merged.
    // Writing what is already there changes nothing. A take reads the
    // marks eight at a time and rewrites only those that changed: a still
    // picture costs a thousand word reads.
    [[nodiscard]] bool has_changes() const;
    bool take_changes(std::vector<PictureRect>& changes);

  private:
    // A pixel's colour index. Not a character type, so that the compiler knows a
    // pixel write leaves the other members alone and keeps them in registers.
    enum class Pixel : std::uint8_t {};

    [[nodiscard]] bool on_screen(int column, int row) const {
        // A text screen has a width of 0 pixels here.
        return static_cast<unsigned>(column) < static_cast<unsigned>(pixel_width_) &&
               static_cast<unsigned>(row) < static_cast<unsigned>(height_px);
    }
    // The spans of a row that changed since the last take, one bit each.
    std::uint64_t take_row_spans(int row);
    // The mark of the 8 columns from `column` (a multiple of 8) in `row`.
    [[nodiscard]] std::size_t mark_index(int column, int row) const {
        return (static_cast<std::size_t>(row) * width_px_ + static_cast<std::size_t>(column)) >>
               mark_shift;
    }
    void mark_cell_changed(int row, int column);
    void draw_text_cell(std::vector<std::uint8_t>& indices, int row, int column) const;
    void write_character(unsigned char code);
    void paint_text_cell(int row, int column, unsigned char code);
    [[nodiscard]] bool cell_shows(int row, int column, unsigned char code) const;
    void paint_graphics_cell(int row, int column, unsigned char code);
    void next_row();
    void scroll_up();
    [[nodiscard]] std::size_t cell_index(int row, int column) const;

    common::DisplayMode mode_ = common::text_mode_80x25;
    bool graphics_ = false;
    int width_px_ = 640;   // of the picture
    int pixel_width_ = 0;  // of the pixels that can be read and written: 0 on a text screen
    unsigned pixel_mask_ = 0xFFU;
    std::uint8_t text_colour_ = 7;
    std::vector<Pixel> pixels_;             // graphics modes: width_px_ x height_px
    std::vector<std::uint8_t> characters_;  // text modes: columns x rows
    std::vector<std::uint8_t> attributes_;
    int cursor_row_ = 1;
    int cursor_column_ = 1;
    // A mark for every 8 columns of a row, in picture order (40 a row at 320
    // wide, 80 at 640). Two flags, set together by a pixel write with one store
    // so that no pixel write waits for another; not a character type, so that
    // the store changes no other member:
    //   to_take  changed since the last take of the changes;
    //   stale    changed since the text cell over it was last painted, or
    //            painted with no character yet (a mode set, a scroll).
    // A take clears to_take only; painting the cell clears stale.
    enum class Mark : std::uint8_t { clean = 0, to_take = 1, stale = 2, written = 3 };
    // The to_take flags of eight marks read as one word, as a take reads them.
    static constexpr std::uint64_t to_take_flags =
        0x0101010101010101ULL * static_cast<unsigned>(Mark::to_take);
    static constexpr unsigned mark_shift = 3;
    static constexpr int mark_width_px = 1 << mark_shift;
    static_assert(mark_width_px == glyph_size_px, "a cell's row is one mark");
    static constexpr std::size_t widest_px = 640;
    std::array<Mark, widest_px * height_px / mark_width_px> marks_{};
    // Graphics modes: the character each cell was last painted with, which it
    // still shows where its marks are not stale.
    std::vector<std::uint8_t> painted_characters_;
    static constexpr int spans_a_row = 40;
    bool all_changed_ = true;
};

}  // namespace pc
