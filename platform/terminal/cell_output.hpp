// The bytes that bring a terminal's text cells from what they show to what
// they should show: only the cells that differ are written, the cursor moved
// to them first unless it is already there (or a few cells short of it, which
// are written again rather than jumped).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/terminal/layout.hpp"

namespace platform {

// `shown` and `wanted` hold the layout's cells row by row. `rows`, when not
// empty, flags the rows that may differ (one byte a row): the others are
// not compared.
std::string cell_changes(const std::vector<char32_t>& shown, const std::vector<char32_t>& wanted,
                         const CellLayout& layout, std::span<const std::uint8_t> rows = {});

// Every cell of a terminal of `columns` x `rows` written as a space in the
// colours set, row by row: the black background the picture relies on, also
// in a terminal that erases in its own colour rather than the one set (GNU
// screen's default, no background-colour erase).
std::string painted_cells(int columns, int rows);

void append_utf8(std::string& out, char32_t c);

}  // namespace platform
