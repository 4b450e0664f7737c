// The 8 x 8 character glyphs of the screen, drawn for this project: printable
// ASCII (32 to 126). Row 0 is the top row; in each row bit 7 is the leftmost
// pixel.
#pragma once

#include <array>
#include <cstdint>

namespace pc {

using Glyph = std::array<std::uint8_t, 8>;

inline constexpr int glyph_size_px = 8;

// The glyph of byte `code`. Bytes without a glyph of their own (control codes
// and 127 to 255) show a hollow box, so that they are seen rather than lost.
const Glyph& glyph(unsigned char code);

}  // namespace pc
