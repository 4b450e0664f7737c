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

// The entry as 0xAARRGGBB with full alpha, each primary scaled from 0..63 to 0..255.
std::uint32_t argb_of(PaletteEntry entry);

}  // namespace pc
