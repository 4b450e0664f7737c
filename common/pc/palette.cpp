/*
 * Builds a 256-entry palette at compile time on a 0 to 63 scale, then derives two tables from it:
 * 8-bit colours and packed 32-bit words. Each table is computed from the one before, so a changed
 * palette entry reaches all three. The accessors hand out references to these constants, which
 * stay valid for the whole run.
 */
#include "common/pc/palette.hpp"

namespace pc {

namespace {

// Narrows only, with no clamping: the caller must pass a level already within 0 to 63.
constexpr std::uint8_t scale_63(int level) {
    return static_cast<std::uint8_t>(level);
}

// The 16 colours of a colour text screen: the low three bits pick blue, green
// and red at two thirds of full strength, bit 3 adds one third to each; the
// dark yellow is a brown (its green at one third).
constexpr PaletteEntry text_colour(int index) {
    // 42 + 21 is exactly 63, so no sum leaves the scale: index 12 (binary 1100) gives 63, 21, 21.
    const int bright = (index & 8) != 0 ? 21 : 0;
    const int red = ((index & 4) != 0 ? 42 : 0) + bright;
    int green = ((index & 2) != 0 ? 42 : 0) + bright;
    const int blue = ((index & 1) != 0 ? 42 : 0) + bright;
    // Bright yellow, index 14, is not touched and keeps its green at 63.
    if (index == 6) {
        green = 21;
    }
    return PaletteEntry{scale_63(red), scale_63(green), scale_63(blue)};
}

constexpr Palette make_default_palette() {
    Palette palette{};
    for (int i = 0; i < 16; ++i) {
        palette[static_cast<std::size_t>(i)] = text_colour(i);
    }
    // 16 .. 231: a 6 x 6 x 6 colour cube; 232 .. 255: 24 greys.
    int index = 16;
    for (int red = 0; red < 6; ++red) {
        for (int green = 0; green < 6; ++green) {
            for (int blue = 0; blue < 6; ++blue) {
                // Multiplying before dividing gives the levels 0, 12, 25, 37, 50 and 63, so both
                // ends are exact.
                palette[static_cast<std::size_t>(index++)] = PaletteEntry{
                    scale_63(red * 63 / 5), scale_63(green * 63 / 5), scale_63(blue * 63 / 5)};
            }
        }
    }
    for (int grey = 0; grey < 24; ++grey) {
        // The ramp runs from 2 to 63; grey 1 gives 2 + 61 / 23 = 4.
        const std::uint8_t level = scale_63(2 + grey * 61 / 23);
        palette[static_cast<std::size_t>(index++)] = PaletteEntry{level, level, level};
    }
    return palette;
}

constexpr Palette palette_table = make_default_palette();
static_assert(palette_table[15].red == 63 && palette_table[15].green == 63 &&
              palette_table[15].blue == 63);
static_assert(palette_table[0].red == 0 && palette_table[0].green == 0 &&
              palette_table[0].blue == 0);

constexpr std::uint8_t scale_255(std::uint8_t level) {
    // Adding 31 rounds to the nearest step: 12 gives 3091 / 63 = 49, where plain division would
    // give 48.
    return static_cast<std::uint8_t>((static_cast<unsigned>(level) * 255U + 31U) / 63U);
}

constexpr std::array<Colour, 256> colour_table = [] {
    std::array<Colour, 256> colours{};
    for (std::size_t i = 0; i < colours.size(); ++i) {
        const PaletteEntry& entry = palette_table[i];
        colours[i] = Colour{scale_255(entry.red), scale_255(entry.green), scale_255(entry.blue)};
    }
    return colours;
}();

constexpr std::array<std::uint32_t, 256> argb_table = [] {
    std::array<std::uint32_t, 256> words{};
    for (std::size_t i = 0; i < words.size(); ++i) {
        words[i] = colour_table[i].argb();
    }
    return words;
}();
static_assert(argb_table[0] == 0xFF000000U && argb_table[15] == 0xFFFFFFFFU);

}  // namespace

const Palette& default_palette() {
    return palette_table;
}

const std::array<Colour, 256>& palette_colours() {
    return colour_table;
}

const std::array<std::uint32_t, 256>& palette_argb() {
    return argb_table;
}

}  // namespace pc
