// The default palette of the 256-colour mode, and the one table of colours
// that every output shows it in.
#include "common/pc/palette.hpp"

#include <gtest/gtest.h>

namespace {

TEST(Palette, BlackAndWhiteAreTheStarFieldsColours) {
    const pc::Palette& palette = pc::default_palette();
    EXPECT_EQ(pc::palette_argb()[0], 0xFF000000U);
    EXPECT_EQ(pc::palette_argb()[15], 0xFFFFFFFFU);
    EXPECT_EQ(palette[15].red, 63);
    EXPECT_EQ(palette[7].green, 42);
}

// 0..63 scaled to 0..255 to the nearest: 42 (two thirds) is 170, 21 is 85.
TEST(Palette, TheOutputsColoursAreThePalettesPrimariesOnTheEightBitScale) {
    const auto& colours = pc::palette_colours();
    EXPECT_EQ(colours[7].red, 170);
    EXPECT_EQ(colours[6].green, 85) << "the brown";
    EXPECT_EQ(colours[6].argb(), 0xFFAA5500U);
    for (std::size_t i = 0; i < colours.size(); ++i) {
        const pc::PaletteEntry entry = pc::default_palette()[i];
        EXPECT_EQ(colours[i].blue, (entry.blue * 255 + 31) / 63) << i;
        EXPECT_EQ(pc::palette_argb()[i], colours[i].argb()) << i;
    }
}

}  // namespace
