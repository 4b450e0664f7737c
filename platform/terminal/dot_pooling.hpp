// The screen's pixels pooled into a coarser (or finer) grid of dots, for the
// text cells of a terminal: a dot is lit when any of the pixels it covers is,
// so that a single lit pixel, a star, never vanishes however small the
// terminal. Every pixel lies in at least one dot, and every dot covers at
// least one pixel (a grid finer than the screen repeats pixels).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace platform {

// One byte per pixel or dot, row by row: 1 lit, 0 dark.
using LitGrid = std::vector<std::uint8_t>;

// Lit for the palette indices whose colour is not black.
LitGrid lit_pixels(std::span<const std::uint8_t> indices);
// Which palette indices are lit: 1 for those whose colour is not black.
using LitIndices = std::array<std::uint8_t, 256>;
const LitIndices& lit_indices();

// The first pixel of dot `dot` of `dots` across `pixels`, and one past its
// last.
struct PixelSpan {
    int begin = 0;
    int end = 0;
};
PixelSpan pixels_of_dot(int dot, int dots, int pixels);

// The other way round, along one side of the picture: the dots over each
// pixel, first to one past the last, so that a change of a few pixels redraws
// only the dots over them.
struct DotSpan {
    int begin = 0;
    int end = 0;
};
std::vector<DotSpan> dots_of_pixels(int dots, int pixels);

LitGrid pool_dots(const LitGrid& lit, int width_px, int height_px, int dots_wide, int dots_high);

}  // namespace platform
