// The bytes that bring a terminal's text cells from what they show to what
// they should show: only the cells that differ are written, the cursor moved
// to them first unless it is already there (or a few cells short of it, which
// are written again rather than jumped).
#pragma once

#include <string>
#include <vector>

#include "platform/terminal/layout.hpp"

namespace platform {

// `shown` and `wanted` hold the layout's cells row by row.
std::string cell_changes(const std::vector<char32_t>& shown, const std::vector<char32_t>& wanted,
                         const CellLayout& layout);

void append_utf8(std::string& out, char32_t c);

}  // namespace platform
