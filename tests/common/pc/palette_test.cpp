// The default palette of the 256-colour mode.
#include "common/pc/palette.hpp"

#include <gtest/gtest.h>

namespace {

TEST(Palette, BlackAndWhiteAreTheStarFieldsColours) {
    const pc::Palette& palette = pc::default_palette();
    EXPECT_EQ(pc::argb_of(palette[0]), 0xFF000000U);
    EXPECT_EQ(pc::argb_of(palette[15]), 0xFFFFFFFFU);
    EXPECT_EQ(palette[15].red, 63);
    EXPECT_EQ(palette[7].green, 42);
}

}  // namespace
