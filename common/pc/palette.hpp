// The default palette that a mode set loads: 256 colours on the 0 to 63 scale
// of each primary. Entries 0 to 15 are the 16 colours of the text modes
// (0 black, 7 light grey, 15 white = 63, 63, 63); the rest are a colour cube
// and a grey ramp of our own choosing.
#pragma once

#include <array>
#include <cstdint>

namespace pc {

struct PaletteEntry {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
};

using Palette = std::array<PaletteEntry, 256>;

const Palette& default_palette();

// A colour as every output shows it: 8 bits a primary.
struct Colour {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;

    // 0xAARRGGBB with full alpha.
    [[nodiscard]] constexpr std::uint32_t argb() const {
        return 0xFF000000U | (std::uint32_t{red} << 16U) | (std::uint32_t{green} << 8U) | blue;
    }
};

// The default palette in the outputs' colours, each primary scaled from 0..63
// to 0..255: the one table of the window, the terminal's images, the page,
// the screenshot and the icon.
const std::array<Colour, 256>& palette_colours();
// The same as 0xAARRGGBB words, the window's 32-bit pixels.
const std::array<std::uint32_t, 256>& palette_argb();

}  // namespace pc
