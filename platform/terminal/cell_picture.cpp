#include "platform/terminal/cell_picture.hpp"

#include <algorithm>
#include <utility>

namespace platform {

namespace {

constexpr int glyph_px = 8;

// Dot (column, row) of a cell for each bit of its pattern, in the order of
// Unicode's braille dots, so that a pattern's braille character is U+2800
// plus the pattern. A cell of ASCII has the first two, the left column's
// upper dots.
constexpr std::array<int, 8> dot_column{0, 0, 0, 1, 1, 1, 0, 1};
constexpr std::array<int, 8> dot_row{0, 1, 2, 0, 1, 2, 3, 3};
constexpr char32_t braille_block = U'\u2800';  // its first character has no dot
constexpr int ascii_dots_per_row = 2;

}  // namespace

namespace {

bool console_device(std::string_view device) {
    constexpr std::string_view tty = "/dev/tty";
    if (device == "/dev/console") {
        return true;
    }
    if (!device.starts_with(tty) || device.size() == tty.size()) {
        return false;
    }
    return std::all_of(device.begin() + static_cast<std::ptrdiff_t>(tty.size()), device.end(),
                       [](char c) { return c >= '0' && c <= '9'; });
}

bool term_says_nothing(std::string_view term) {
    return term.empty() || term == "dumb" || term == "vt100" || term == "vt102";
}

}  // namespace

CellCharacters cell_characters_for(bool answers_as_vt102, std::string_view term,
                                   std::string_view device) {
    const bool linux_term = term == "linux" || term.starts_with("linux-");
    const bool console_answer =
        answers_as_vt102 && (console_device(device) || term_says_nothing(term));
    return linux_term || console_answer ? CellCharacters::ascii : CellCharacters::braille;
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
    // A cell without a dot is a space, as the terminal's cells are before
    // the first picture: one byte to send rather than three.
    static constexpr Patterns table = [] {
        Patterns characters{};
        characters[0] = U' ';
        for (std::size_t pattern = 1; pattern < characters.size(); ++pattern) {
            characters[pattern] = braille_block + static_cast<char32_t>(pattern);
        }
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

const std::vector<char32_t>& CellPicture::cells_of(std::span<const std::uint8_t> indices,
                                                   int width_px) {
    width_px_ = 0;
    return cells_of(indices, width_px, {});
}

const std::vector<char32_t>& CellPicture::cells_of(std::span<const std::uint8_t> indices,
                                                   int width_px,
                                                   std::span<const pc::PictureRect> changes) {
    const pc::PictureRect whole{0, 0, width_px, pc::ScreenMemory::height_px};
    std::fill(stale_rows_.begin(), stale_rows_.end(), 0);
    if (width_px != width_px_) {
        start(width_px);
        changes = std::span(&whole, 1);
    }
    for (const pc::PictureRect& change : changes) {
        const pc::PictureRect rect{std::max(change.left, 0), std::max(change.top, 0),
                                   std::min(change.right, width_px),
                                   std::min(change.bottom, pc::ScreenMemory::height_px)};
        if (rect.left < rect.right && rect.top < rect.bottom) {
            take_pixels(indices, rect);
        }
    }
    if (finds_text_) {
        find_changed_text();
    }
    redraw_stale_cells();
    return cells_;
}

// A refresh costs the pixels whose lit state changed, not the rectangles
// around them: the rectangles are spans of whole 1/40ths of the width, and
// a star recoloured stays lit.
void CellPicture::take_pixels(std::span<const std::uint8_t> indices, const pc::PictureRect& rect) {
    const LitIndices& lit_index = lit_indices();
    const int glyph_columns = width_px_ / glyph_px;
    for (int y = rect.top; y < rect.bottom; ++y) {
        const std::uint8_t* line = &indices[static_cast<std::size_t>(y) * width_px_];
        const std::size_t glyph_line = static_cast<std::size_t>(y / glyph_px) * glyph_columns;
        const unsigned shift = static_cast<unsigned>(glyph_px - 1 - y % glyph_px) * glyph_px;
        // A row of a glyph cell at a time: its lit pixels against the ones kept.
        for (int x = rect.left; x < rect.right;) {
            const int glyph_column = x / glyph_px;
            const int first = glyph_column * glyph_px;
            const int past = std::min(rect.right, first + glyph_px);
            unsigned lit = 0;
            unsigned mask = 0;
            for (int px = x; px < past; ++px) {
                const unsigned bit = 0x80U >> static_cast<unsigned>(px - first);
                mask |= bit;
                lit |= lit_index[line[px]] != 0 ? bit : 0U;
            }
            x = past;
            const std::size_t cell = glyph_line + static_cast<std::size_t>(glyph_column);
            GlyphBits& bits = glyph_bits_[cell];
            const auto changed = static_cast<unsigned>((bits >> shift) ^ lit) & mask;
            if (changed == 0) {
                continue;
            }
            bits ^= static_cast<GlyphBits>(changed) << shift;
            glyph_changed_[cell] = 1;
            for (int px = first; px < past; ++px) {
                if ((changed & (0x80U >> static_cast<unsigned>(px - first))) != 0) {
                    mark_stale(px, y);
                }
            }
        }
    }
}

void CellPicture::start(int width_px) {
    width_px_ = width_px;
    const int height_px = pc::ScreenMemory::height_px;
    const int dots_wide = layout_.dots_wide();
    const int dots_high = layout_.dots_high();
    // Where dots stand for more than a pixel each, the glyphs would be lost:
    // their cells are taken out of the dots and written as characters.
    finds_text_ = dots_wide < width_px || dots_high < height_px;
    dots_over_column_ = dots_of_pixels(dots_wide, width_px);
    dots_over_row_ = dots_of_pixels(dots_high, height_px);
    pixels_of_dot_column_.resize(static_cast<std::size_t>(dots_wide));
    for (int x = 0; x < dots_wide; ++x) {
        pixels_of_dot_column_[static_cast<std::size_t>(x)] = pixels_of_dot(x, dots_wide, width_px);
    }
    pixels_of_dot_row_.resize(static_cast<std::size_t>(dots_high));
    for (int y = 0; y < dots_high; ++y) {
        pixels_of_dot_row_[static_cast<std::size_t>(y)] = pixels_of_dot(y, dots_high, height_px);
    }
    const int glyph_rows = height_px / glyph_px;
    const std::size_t glyph_cells = static_cast<std::size_t>(width_px / glyph_px) * glyph_rows;
    glyph_bits_.assign(glyph_cells, 0);
    glyph_characters_.assign(glyph_cells, 0);
    glyph_changed_.assign(glyph_cells, 0);
    in_text_.assign(glyph_cells, 0);
    runs_.assign(static_cast<std::size_t>(glyph_rows), {});
    const std::size_t cells = static_cast<std::size_t>(layout_.columns) * layout_.rows;
    stale_.assign(cells, 0);
    stale_rows_.assign(static_cast<std::size_t>(layout_.rows), 0);
    cells_.assign(cells, U' ');
    mark_stale(pc::PictureRect{0, 0, width_px, height_px});
}

// The characters of the glyph cells under the changes, and the runs of the
// rows they are in. A run that came, went or changed has its cells taken out
// of the dots or given back, and the cells its characters cover drawn anew.
void CellPicture::find_changed_text() {
    const int glyph_columns = width_px_ / glyph_px;
    const int glyph_rows = pc::ScreenMemory::height_px / glyph_px;
    for (int row = 0; row < glyph_rows; ++row) {
        const std::size_t first = static_cast<std::size_t>(row) * glyph_columns;
        bool changed = false;
        for (int column = 0; column < glyph_columns; ++column) {
            if (std::exchange(glyph_changed_[first + column], 0) != 0) {
                glyph_characters_[first + column] =
                    character_of_glyph_cell(glyph_bits_[first + column]);
                changed = true;
            }
        }
        if (!changed) {
            continue;
        }
        new_runs_.clear();
        add_runs_of_row(
            row, std::span(&glyph_characters_[first], static_cast<std::size_t>(glyph_columns)),
            new_runs_);
        std::vector<TextRun>& runs = runs_[static_cast<std::size_t>(row)];
        if (new_runs_ == runs) {
            continue;
        }
        for (const TextRun& run : runs) {
            take_out_of_dots(run, 0);
        }
        for (const TextRun& run : new_runs_) {
            take_out_of_dots(run, 1);
        }
        runs.swap(new_runs_);
    }
}

// `taken` 1 takes the run's glyph cells out of the dots, 0 gives them back.
void CellPicture::take_out_of_dots(const TextRun& run, std::uint8_t taken) {
    const int glyph_columns = width_px_ / glyph_px;
    std::uint8_t* first = &in_text_[static_cast<std::size_t>(run.row) * glyph_columns + run.column];
    std::fill(first, first + run.text.size(), taken);
    mark_stale(pixels_of_run(run));
    mark_stale(cells_of_run(run));
}

pc::PictureRect CellPicture::pixels_of_run(const TextRun& run) const {
    return {run.column * glyph_px, run.row * glyph_px,
            (run.column + static_cast<int>(run.text.size())) * glyph_px, (run.row + 1) * glyph_px};
}

// From the cell of the run's first pixel, in the cell row of its middle, cut
// at the cell of its last pixel (a terminal narrower than the screen's text
// has fewer cells than the run has characters).
CellPicture::TextCells CellPicture::cells_of_run(const TextRun& run) const {
    const int dots_wide = layout_.dots_wide();
    const int dots_high = layout_.dots_high();
    const int first_px = run.column * glyph_px;
    const int past_px = (run.column + static_cast<int>(run.text.size())) * glyph_px;
    const int first = first_px * dots_wide / width_px_ / layout_.dots_per_column;
    const int past =
        std::max(first + 1, ((past_px - 1) * dots_wide / width_px_) / layout_.dots_per_column + 1);
    const int row = (run.row * glyph_px + glyph_px / 2) * dots_high / pc::ScreenMemory::height_px /
                    layout_.dots_per_row;
    const int count = std::min(
        {static_cast<int>(run.text.size()), past - first, std::max(layout_.columns - first, 0)});
    return {row, first, count};
}

void CellPicture::mark_stale(const pc::PictureRect& rect) {
    const DotSpan columns{dots_over_column_[static_cast<std::size_t>(rect.left)].begin,
                          dots_over_column_[static_cast<std::size_t>(rect.right - 1)].end};
    const DotSpan rows{dots_over_row_[static_cast<std::size_t>(rect.top)].begin,
                       dots_over_row_[static_cast<std::size_t>(rect.bottom - 1)].end};
    const int first_column = columns.begin / layout_.dots_per_column;
    const int past_column = (columns.end - 1) / layout_.dots_per_column + 1;
    const int past_row = (rows.end - 1) / layout_.dots_per_row + 1;
    for (int row = rows.begin / layout_.dots_per_row; row < past_row; ++row) {
        std::uint8_t* line = &stale_[static_cast<std::size_t>(row) * layout_.columns];
        std::fill(line + first_column, line + past_column, 1);
        stale_rows_[static_cast<std::size_t>(row)] = 1;
    }
}

void CellPicture::mark_stale(int x, int y) {
    const DotSpan& columns = dots_over_column_[static_cast<std::size_t>(x)];
    const DotSpan& rows = dots_over_row_[static_cast<std::size_t>(y)];
    const int past_column = (columns.end - 1) / layout_.dots_per_column + 1;
    const int past_row = (rows.end - 1) / layout_.dots_per_row + 1;
    for (int row = rows.begin / layout_.dots_per_row; row < past_row; ++row) {
        const std::size_t line = static_cast<std::size_t>(row) * layout_.columns;
        for (int column = columns.begin / layout_.dots_per_column; column < past_column; ++column) {
            stale_[line + column] = 1;
        }
        stale_rows_[static_cast<std::size_t>(row)] = 1;
    }
}

void CellPicture::mark_stale(const TextCells& text) {
    if (text.count <= 0) {
        return;
    }
    std::uint8_t* first =
        &stale_[static_cast<std::size_t>(text.row) * layout_.columns + text.first];
    std::fill(first, first + text.count, 1);
    stale_rows_[static_cast<std::size_t>(text.row)] = 1;
}

// Whether a pixel of `xs` x `ys` is lit outside the text's cells: a row of a
// glyph cell at a time.
bool CellPicture::shows_dot(PixelSpan xs, PixelSpan ys) const {
    const int glyph_columns = width_px_ / glyph_px;
    for (int y = ys.begin; y < ys.end; ++y) {
        const std::size_t glyph_line = static_cast<std::size_t>(y / glyph_px) * glyph_columns;
        const unsigned shift = static_cast<unsigned>(glyph_px - 1 - y % glyph_px) * glyph_px;
        for (int x = xs.begin; x < xs.end;) {
            const int glyph_column = x / glyph_px;
            const int past = std::min(xs.end, (glyph_column + 1) * glyph_px);
            const std::size_t cell = glyph_line + static_cast<std::size_t>(glyph_column);
            // The row's pixels from x to past - 1, the leftmost in the highest bit.
            const unsigned first = static_cast<unsigned>(x - glyph_column * glyph_px);
            const unsigned last = static_cast<unsigned>(past - 1 - glyph_column * glyph_px);
            const unsigned mask = (0xFFU >> first) & (0xFFU << (glyph_px - 1 - last));
            if (in_text_[cell] == 0 && ((glyph_bits_[cell] >> shift) & mask) != 0) {
                return true;
            }
            x = past;
        }
    }
    return false;
}

void CellPicture::redraw_stale_cells() {
    const Patterns& characters = *characters_;
    const std::size_t dots_per_cell =
        static_cast<std::size_t>(layout_.dots_per_column) * layout_.dots_per_row;
    for (int row = 0; row < layout_.rows; ++row) {
        if (stale_rows_[static_cast<std::size_t>(row)] == 0) {
            continue;
        }
        const std::size_t first_cell = static_cast<std::size_t>(row) * layout_.columns;
        for (int column = 0; column < layout_.columns; ++column) {
            if (stale_[first_cell + column] == 0) {
                continue;
            }
            unsigned pattern = 0;
            for (std::size_t bit = 0; bit < dots_per_cell; ++bit) {
                const PixelSpan& xs =
                    pixels_of_dot_column_[static_cast<std::size_t>(column) *
                                              layout_.dots_per_column +
                                          static_cast<std::size_t>(dot_column[bit])];
                const PixelSpan& ys =
                    pixels_of_dot_row_[static_cast<std::size_t>(row) * layout_.dots_per_row +
                                       static_cast<std::size_t>(dot_row[bit])];
                pattern |= shows_dot(xs, ys) ? 1U << bit : 0U;
            }
            cells_[first_cell + column] = characters[pattern];
        }
    }
    // The text's characters over the dots, in the order the runs were found:
    // where two rows of text share a row of cells, the lower one is shown.
    for (const std::vector<TextRun>& runs : runs_) {
        for (const TextRun& run : runs) {
            const TextCells text = cells_of_run(run);
            const std::size_t first = static_cast<std::size_t>(text.row) * layout_.columns;
            for (int i = 0; i < text.count; ++i) {
                const std::size_t cell = first + text.first + i;
                if (stale_[cell] != 0) {
                    cells_[cell] =
                        static_cast<unsigned char>(run.text[static_cast<std::size_t>(i)]);
                }
            }
        }
    }
    for (int row = 0; row < layout_.rows; ++row) {
        if (stale_rows_[static_cast<std::size_t>(row)] != 0) {
            const auto first = static_cast<std::ptrdiff_t>(row) * layout_.columns;
            std::fill(stale_.begin() + first, stale_.begin() + first + layout_.columns, 0);
        }
    }
}

}  // namespace platform
