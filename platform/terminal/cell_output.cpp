#include "platform/terminal/cell_output.hpp"

#include <algorithm>

#include "platform/terminal/escape_sequences.hpp"

namespace platform {

namespace {

// A jump costs "ESC [ n C" (4 bytes and up); a gap of up to this many bytes is
// cheaper written out.
constexpr std::size_t longest_gap_written = 4;

}  // namespace

void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

std::string painted_cells(int columns, int rows) {
    std::string out;
    const std::string row_of_spaces(static_cast<std::size_t>(std::max(columns, 0)), ' ');
    for (int row = 0; row < rows; ++row) {
        // Each row from its first column: the last cell of a row leaves the
        // cursor there, waiting to wrap, so nothing scrolls.
        out += sequence::cursor_to(row, 0);
        out += row_of_spaces;
    }
    return out;
}

std::string cell_changes(const std::vector<char32_t>& shown, const std::vector<char32_t>& wanted,
                         const CellLayout& layout, std::span<const std::uint8_t> rows) {
    std::string out;
    for (int row = 0; row < layout.rows; ++row) {
        if (!rows.empty() && rows[static_cast<std::size_t>(row)] == 0) {
            continue;
        }
        const std::size_t first = static_cast<std::size_t>(row) * layout.columns;
        int cursor = -1;  // the column the cursor is in, when it is in this row
        for (int column = 0; column < layout.columns; ++column) {
            const std::size_t cell = first + column;
            if (shown[cell] == wanted[cell]) {
                continue;
            }
            if (cursor >= 0 && cursor < column) {
                std::string gap;
                for (int c = cursor; c < column; ++c) {
                    append_utf8(gap, wanted[first + c]);
                }
                if (gap.size() <= longest_gap_written) {
                    out += gap;
                } else {
                    out += sequence::cursor_forward(column - cursor);
                }
            } else if (cursor != column) {
                out += sequence::cursor_to(layout.top + row, layout.left + column);
            }
            append_utf8(out, wanted[cell]);
            cursor = column + 1;
        }
    }
    return out;
}

}  // namespace platform
