// Sixel images in the 16 colour registers of a VT340, made straight from the
// register number of each pixel: an image defines only the registers that it
// uses, and each band of six pixel rows is sent register by register, its
// columns run-length coded ("!n"). A pixel that no register sets keeps what
// the terminal showed there (the image's background mode P2=1), so that the
// margin around the picture keeps the cells' own background.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace platform {

// A sixel band is six pixel rows high.
inline constexpr int sixel_band_px = 6;
// The pixel that the image leaves as the terminal showed it.
inline constexpr std::uint8_t sixel_unset = 0xFF;

// The register, 0 to 15, that shows `palette_index` of the default palette
// (palette.hpp): the register nearest to its colour.
std::uint8_t sixel_register_of(std::uint8_t palette_index);

// Appends to `out` the sixel image of `width_px` x `height_px` pixels, row by
// row from its top left corner, each a register number or `sixel_unset`. The
// rows of its last band below `height_px` are left unset, so that an image can
// end where a cell row ends. Its raster attributes declare it as high as its
// whole bands, as far as `room_px` (the pixel rows from its top that it may
// claim, at least `height_px`) allows: xterm draws an image whose declared box
// has every pixel set a good third slower than one with some left unset, and
// mlterm sizes an image by the pixels it sets, not by what it declares.
// Appends nothing when every pixel is unset.
void append_sixel_image(std::span<const std::uint8_t> registers, int width_px, int height_px,
                        int room_px, std::string& out);

}  // namespace platform
