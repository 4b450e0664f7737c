/*
 * Emulates a PC screen in two text and two graphics modes and turns it into a picture of palette
 * indices. Text modes keep characters and attributes, graphics modes keep pixels and the
 * characters last painted over them; set_mode fills one pair and empties the other. Writes leave
 * flags in marks_, or set all_changed_ when the whole picture is new. To make a frame,
 * take_changes turns the flags into rectangles and clears them, and draw_picture then redraws
 * those parts, or everything when take_changes returned true.
 */
#include "common/pc/screen_memory.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "common/pc/glyphs.hpp"

namespace pc {

namespace {

// A cleared text cell: a blank, light grey on black.
constexpr std::uint8_t blank_character = ' ';
constexpr std::uint8_t cleared_attribute = 0x07;

// A glyph row (bit 7 the leftmost pixel) as its eight pixels in memory order,
// 0xFF lit and 0 dark, so that a graphics cell is painted one row at a time.
static_assert(glyph_size_px == 8);
constexpr std::uint64_t every_byte = 0x0101010101010101ULL;
// Built through a byte array and bit_cast, so the leftmost pixel is the first byte in memory
// whatever the host's byte order. 0xC0 gives two 0xFF bytes followed by six zeros.
constexpr std::array<std::uint64_t, 256> lit_bytes = [] {
    std::array<std::uint64_t, 256> rows{};
    for (unsigned bits = 0; bits < rows.size(); ++bits) {
        std::array<std::uint8_t, 8> pixels{};
        for (std::size_t x = 0; x < pixels.size(); ++x) {
            pixels[x] = (bits & (0x80U >> x)) != 0 ? 0xFF : 0;
        }
        rows[bits] = std::bit_cast<std::uint64_t>(pixels);
    }
    return rows;
}();

}  // namespace

ScreenMemory::ScreenMemory() {
    set_mode(common::text_mode_80x25.number);
}

// Clears the screen even when the mode is the one already set, and homes the cursor. An unknown
// number returns false before any member is touched, so the current screen stays as it was.
bool ScreenMemory::set_mode(common::VideoMode number) {
    switch (number) {
        case common::VideoMode::text_40x25:
            mode_ = common::text_mode_40x25;
            break;
        case common::VideoMode::text_80x25:
            mode_ = common::text_mode_80x25;
            break;
        case common::VideoMode::graphics_640x200:
            mode_ = common::graphics_mode_640x200;
            break;
        case common::VideoMode::graphics_320x200:
            mode_ = common::graphics_mode_320x200;
            break;
        default:
            return false;
    }
    const bool two_colours = number == common::VideoMode::graphics_640x200;
    graphics_ = two_colours || number == common::VideoMode::graphics_320x200;
    width_px_ = mode_.text_columns * glyph_size_px;
    // Zero in a text mode, although its picture is still width_px_ wide: there are cells but no
    // pixels to address.
    pixel_width_ = graphics_ ? width_px_ : 0;
    pixel_mask_ = two_colours ? 0x01U : 0xFFU;
    text_colour_ = !graphics_ ? cleared_attribute : two_colours ? 1 : 15;
    const auto cells = static_cast<std::size_t>(mode_.text_columns) * text_rows;
    if (graphics_) {
        pixels_.assign(static_cast<std::size_t>(width_px_) * height_px, Pixel{});
        painted_characters_.assign(cells, blank_character);
        characters_.clear();
        attributes_.clear();
    } else {
        pixels_.clear();
        painted_characters_.clear();
        characters_.assign(cells, blank_character);
        attributes_.assign(cells, cleared_attribute);
    }
    cursor_row_ = 1;
    cursor_column_ = 1;
    all_changed_ = true;
    // all_changed_ already reports the whole picture, so no to_take flag is needed. Stale marks
    // make the first character written to each graphics cell go through the pixel comparison.
    marks_.fill(Mark::stale);
    return true;
}

// Positions count from 1, and those off the screen are moved to the nearest edge, which keeps
// cell_index within its buffers.
void ScreenMemory::place_cursor(int row, int column) {
    cursor_row_ = std::clamp(row, 1, text_rows);
    cursor_column_ = std::clamp(column, 1, static_cast<int>(mode_.text_columns));
}

void ScreenMemory::write_line(std::string_view text) {
    for (const char c : text) {
        write_character(static_cast<unsigned char>(c));
    }
    // The line end is applied here and not when the last column is filled: 80 characters in an
    // 80-column mode leave the cursor at column 81, and this step moves it down one row, not two.
    // An empty text also moves down a row.
    cursor_column_ = 1;
    next_row();
}

void ScreenMemory::write_character(unsigned char code) {
    // The column may stand one past the right edge after the previous character. The wrap is put
    // off until another character needs the room, so a full bottom row does not scroll early.
    if (cursor_column_ > mode_.text_columns) {
        cursor_column_ = 1;
        next_row();
    }
    if (!graphics_) {
        paint_text_cell(cursor_row_, cursor_column_, code);
    } else if (!cell_shows(cursor_row_, cursor_column_, code)) {
        paint_graphics_cell(cursor_row_, cursor_column_, code);
    }
    ++cursor_column_;
}

void ScreenMemory::paint_text_cell(int row, int column, unsigned char code) {
    const std::size_t cell = cell_index(row, column);
    // Writing the same text again leaves no mark, so it adds nothing to the next frame.
    if (characters_[cell] != code || attributes_[cell] != cleared_attribute) {
        characters_[cell] = code;
        attributes_[cell] = cleared_attribute;
        mark_cell_changed(row, column);
    }
}

// The caption is written again every frame: a cell that shows the character
// already, with no pixel written over it since it was painted (its marks
// tell), is left as it is without a look at its pixels.
bool ScreenMemory::cell_shows(int row, int column, unsigned char code) const {
    // A matching character is not proof enough: pixels may have been written over it, and
    // scroll_up moves the pixels without moving painted_characters_. The stale flags below settle
    // those cases.
    if (painted_characters_[cell_index(row, column)] != code) {
        return false;
    }
    const std::size_t marks_stride = static_cast<std::size_t>(width_px_) >> mark_shift;
    const Mark* const marks =
        &marks_[mark_index((column - 1) * glyph_size_px, (row - 1) * glyph_size_px)];
    unsigned flags = 0;
    for (std::size_t y = 0; y < glyph_size_px; ++y) {
        // A cell is one mark wide and eight marks high, one for each pixel row, so a single stale
        // row is enough to have the cell painted again.
        flags |= static_cast<unsigned>(marks[y * marks_stride]);
    }
    return (flags & static_cast<unsigned>(Mark::stale)) == 0;
}

// Only a row that differs from what is shown is a change.
void ScreenMemory::paint_graphics_cell(int row, int column, unsigned char code) {
    painted_characters_[cell_index(row, column)] = code;
    const Glyph& rows = glyph(code);
    const auto left = static_cast<std::size_t>(column - 1) * glyph_size_px;
    const auto top = static_cast<std::size_t>(row - 1) * glyph_size_px;
    // Locals: a store through a byte pointer could otherwise change the members,
    // and the compiler would read them again for every row.
    const std::uint64_t colour = every_byte * text_colour_;
    const auto stride = static_cast<std::size_t>(width_px_);
    const std::size_t marks_stride = stride >> mark_shift;
    Pixel* const corner = &pixels_[top * stride + left];
    Mark* const marks = &marks_[mark_index(static_cast<int>(left), static_cast<int>(top))];
    for (std::size_t y = 0; y < glyph_size_px; ++y) {
        // The product repeats the colour in every byte without a carry (15 gives 0x0F in each).
        // The mask keeps it where the glyph is lit and leaves 0, the background, elsewhere.
        const std::uint64_t row_pixels = lit_bytes[rows[y]] & colour;
        std::uint64_t shown = 0;
        std::memcpy(&shown, corner + y * stride, sizeof shown);
        Mark& mark = marks[y * marks_stride];
        if (shown != row_pixels) {
            std::memcpy(corner + y * stride, &row_pixels, sizeof row_pixels);
            // The row now matches the glyph, so the stale flag goes while the change waits for the
            // next frame.
            mark = Mark::to_take;
        } else {
            // The pixels are right already, so only the stale flag is dropped. A to_take flag from
            // an earlier write must survive, or that change would never reach a frame.
            mark = static_cast<Mark>(static_cast<unsigned>(mark) &
                                     static_cast<unsigned>(Mark::to_take));
        }
    }
}

void ScreenMemory::mark_cell_changed(int row, int column) {
    const int top = (row - 1) * glyph_size_px;
    // Text cells have no pixels of their own, but they are marked by pixel row all the same, so
    // that take_changes handles both kinds of screen alike.
    for (int y = top; y < top + glyph_size_px; ++y) {
        marks_[mark_index((column - 1) * glyph_size_px, y)] = Mark::written;
    }
}

void ScreenMemory::next_row() {
    if (cursor_row_ < text_rows) {
        ++cursor_row_;
    } else {
        // The cursor stays on the last row, which the scroll has just blanked.
        scroll_up();
    }
}

void ScreenMemory::scroll_up() {
    all_changed_ = true;
    // Needed for graphics: painted_characters_ still describes the rows before the move, and
    // without stale marks cell_shows would skip characters that are no longer there.
    marks_.fill(Mark::stale);
    if (graphics_) {
        const auto row_bytes = static_cast<std::ptrdiff_t>(width_px_) * glyph_size_px;
        // Source and destination overlap; copying forwards is right because the destination starts
        // first.
        std::copy(pixels_.begin() + row_bytes, pixels_.end(), pixels_.begin());
        std::fill(pixels_.end() - row_bytes, pixels_.end(), Pixel{});
        return;
    }
    const auto columns = static_cast<std::ptrdiff_t>(mode_.text_columns);
    std::copy(characters_.begin() + columns, characters_.end(), characters_.begin());
    std::copy(attributes_.begin() + columns, attributes_.end(), attributes_.begin());
    std::fill(characters_.end() - columns, characters_.end(), blank_character);
    std::fill(attributes_.end() - columns, attributes_.end(), cleared_attribute);
}

std::size_t ScreenMemory::cell_index(int row, int column) const {
    // Takes positions from 1 and checks nothing: row 2, column 3 of 80 columns is cell 82.
    return static_cast<std::size_t>(row - 1) * mode_.text_columns + (column - 1);
}

char ScreenMemory::text_at(int row, int column) const {
    // The graphics test comes first because characters_ is empty in those modes.
    if (graphics_ || row < 1 || row > text_rows || column < 1 || column > mode_.text_columns) {
        return '\0';
    }
    return static_cast<char>(characters_[cell_index(row, column)]);
}

bool ScreenMemory::has_changes() const {
    if (all_changed_) {
        return true;
    }
    // Only the marks of the current width count, and none is cleared, so asking does not disturb
    // the next take_changes. The count is a multiple of eight in both widths, so the last read
    // ends with the last mark.
    const std::size_t marks = static_cast<std::size_t>(width_px_ / mark_width_px) * height_px;
    for (std::size_t at = 0; at < marks; at += 8) {
        std::uint64_t eight = 0;
        std::memcpy(&eight, &marks_[at], sizeof eight);
        if ((eight & to_take_flags) != 0) {
            return true;
        }
    }
    return false;
}

// A row's marks are read eight at a time, their to_take flags gathered into
// one byte and cleared. At 640 wide a span is two marks, changed where either
// of them is.
std::uint64_t ScreenMemory::take_row_spans(int row) {
    constexpr std::uint64_t gather = 0x0102040810204080ULL;  // bit 0 of byte k to bit 56 + k
    const int marks_a_row = width_px_ / mark_width_px;
    const bool pairs = marks_a_row > spans_a_row;
    Mark* const first =
        &marks_[static_cast<std::size_t>(row) * static_cast<std::size_t>(marks_a_row)];
    std::uint64_t spans = 0;
    for (int at = 0; at < marks_a_row; at += 8) {
        std::uint64_t eight = 0;
        std::memcpy(&eight, first + at, sizeof eight);
        // The multiplication moves each flag to its own bit of the top byte: flags in bytes 0 and
        // 3 give 0x09. The first mark must be the word's low byte, as on a little-endian host, for
        // bit k to mean mark k.
        std::uint64_t taken = ((eight & to_take_flags) * gather) >> 56U;  // a bit a mark
        if (taken == 0) {
            continue;
        }
        // The stale flags stay, since handing a change to a frame does not make a cell's character
        // valid again.
        eight &= ~to_take_flags;
        std::memcpy(first + at, &eight, sizeof eight);
        if (pairs) {
            // Each pair is joined in its even bit, then the four even bits are packed together.
            // With only mark 3 set, taken is 0x08, either is 0x04 and the result is 2, which is
            // span 1; in the group at 8 it becomes span 5.
            const std::uint64_t either = (taken | (taken >> 1U)) & 0x55U;
            taken = (either & 1U) | ((either >> 1U) & 2U) | ((either >> 2U) & 4U) |
                    ((either >> 3U) & 8U);
            spans |= taken << static_cast<unsigned>(at / 2);
        } else {
            spans |= taken << static_cast<unsigned>(at);
        }
    }
    return spans;
}

// Returns true when the whole picture is new, with one rectangle covering it. False with an empty
// list means that nothing changed. Either way the pending changes are used up, so the caller must
// draw what it gets.
bool ScreenMemory::take_changes(std::vector<PictureRect>& changes) {
    changes.clear();
    if (all_changed_) {
        changes.push_back(PictureRect{0, 0, width_px_, height_px});
        all_changed_ = false;
        // Drops the to_take flags that the whole picture covers; left in place, they would be
        // reported again in the next frame.
        marks_.fill(Mark::stale);
        return true;
    }
    // Row by row, top to bottom. A run of changed spans is a rectangle; a span
    // that the row just above had too grows the rectangle it ended.
    const int span_width_px = width_px_ / spans_a_row;
    // Runs are separated by at least one unchanged span, so a row holds at most half as many runs
    // as spans.
    constexpr std::size_t most_runs = spans_a_row / 2;
    std::array<std::size_t, most_runs> above{};
    std::array<std::size_t, most_runs> current{};
    std::size_t above_count = 0;
    for (int row = 0; row < height_px; ++row) {
        std::uint64_t bits = take_row_spans(row);
        if (bits == 0) {
            // An unchanged row ends every open rectangle. Otherwise a later run with the same
            // edges would stretch one across the gap.
            above_count = 0;
            continue;
        }
        std::size_t current_count = 0;
        while (bits != 0) {
            const int first = std::countr_zero(bits);
            // Bits 2 to 4 set give first 2 and length 3: pixels 16 to 40 at 320 wide, 32 to 80 at
            // 640, the right edge not included.
            const int length = std::countr_one(bits >> static_cast<unsigned>(first));
            bits &= ~(((std::uint64_t{1} << static_cast<unsigned>(length)) - 1)
                      << static_cast<unsigned>(first));
            const int left = first * span_width_px;
            const int right = (first + length) * span_width_px;
            const auto* grown = std::find_if(
                above.begin(), above.begin() + static_cast<std::ptrdiff_t>(above_count),
                [&](std::size_t i) {
                    // Both edges must match. A run that is wider, narrower or shifted starts its
                    // own rectangle, which keeps the rectangles from overlapping.
                    return changes[i].left == left && changes[i].right == right;
                });
            std::size_t index = changes.size();
            if (grown != above.begin() + static_cast<std::ptrdiff_t>(above_count)) {
                index = *grown;
                changes[index].bottom = row + 1;
            } else {
                changes.push_back(PictureRect{left, row, right, row + 1});
            }
            current[current_count++] = index;
        }
        above = current;
        above_count = current_count;
    }
    return false;
}

void ScreenMemory::draw_picture(std::vector<std::uint8_t>& indices) const {
    // The old contents need no clearing, because each mode's branch writes every pixel.
    indices.resize(static_cast<std::size_t>(width_px_) * height_px);
    if (mode_.number == common::VideoMode::graphics_320x200) {
        std::memcpy(indices.data(), pixels_.data(), pixels_.size());
        return;
    }
    if (mode_.number == common::VideoMode::graphics_640x200) {
        // The two-colour mode shows its set pixels in white.
        std::transform(pixels_.begin(), pixels_.end(), indices.begin(), [](Pixel bit) {
            return static_cast<std::uint8_t>(static_cast<unsigned>(bit) * 15U);
        });
        return;
    }
    for (int row = 1; row <= text_rows; ++row) {
        for (int column = 1; column <= mode_.text_columns; ++column) {
            draw_text_cell(indices, row, column);
        }
    }
}

void ScreenMemory::draw_picture(std::vector<std::uint8_t>& indices,
                                std::span<const PictureRect> changes) const {
    // A buffer of another size holds no earlier picture to update. Equal size does not prove the
    // same mode, as the 320-pixel text and graphics screens match, so after a mode set the caller
    // must follow take_changes and draw the whole.
    if (indices.size() != static_cast<std::size_t>(width_px_) * height_px) {
        draw_picture(indices);
        return;
    }
    for (const PictureRect& change : changes) {
        const int left = std::max(change.left, 0);
        const int top = std::max(change.top, 0);
        const int right = std::min(change.right, width_px_);
        const int bottom = std::min(change.bottom, height_px);
        if (left >= right || top >= bottom) {
            continue;
        }
        if (!graphics_) {
            // Text is redrawn in whole cells, so the edges are widened to cell borders: top 9 and
            // bottom 17 cover rows 1 to 2 counted from 0. The calls add 1 because cells count from
            // 1.
            for (int row = top / glyph_size_px; row <= (bottom - 1) / glyph_size_px; ++row) {
                for (int column = left / glyph_size_px; column <= (right - 1) / glyph_size_px;
                     ++column) {
                    draw_text_cell(indices, row + 1, column + 1);
                }
            }
            continue;
        }
        // The two-colour mode shows its set pixels in white.
        const unsigned scale = mode_.number == common::VideoMode::graphics_640x200 ? 15U : 1U;
        for (int y = top; y < bottom; ++y) {
            const std::size_t first = static_cast<std::size_t>(y) * width_px_;
            for (std::size_t at = first + left; at < first + right; ++at) {
                indices[at] = static_cast<std::uint8_t>(static_cast<unsigned>(pixels_[at]) * scale);
            }
        }
    }
}

void ScreenMemory::draw_text_cell(std::vector<std::uint8_t>& indices, int row, int column) const {
    const std::size_t cell = cell_index(row, column);
    const Glyph& rows = glyph(characters_[cell]);
    // The low four bits are the foreground and the next three the background; bit 7 is ignored.
    // 0x1E gives 14 on 1, and the cleared 0x07 gives 7 on 0.
    const std::uint8_t foreground = attributes_[cell] & 0x0FU;
    const std::uint8_t background = (attributes_[cell] >> 4U) & 0x07U;
    const auto left = static_cast<std::size_t>(column - 1) * glyph_size_px;
    const auto top = static_cast<std::size_t>(row - 1) * glyph_size_px;
    for (std::size_t y = 0; y < glyph_size_px; ++y) {
        const unsigned bits = rows[y];
        std::uint8_t* line = &indices[(top + y) * width_px_ + left];
        for (std::size_t x = 0; x < glyph_size_px; ++x) {
            line[x] = (bits & (0x80U >> x)) != 0 ? foreground : background;
        }
    }
}

}  // namespace pc
