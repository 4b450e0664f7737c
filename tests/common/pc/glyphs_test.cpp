// The 8 x 8 character shapes of the screen's text.
#include "common/pc/glyphs.hpp"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(Glyphs, EveryPrintableCharacterHasItsOwnShapeApartFromItsNeighbours) {
    std::set<pc::Glyph> shapes;
    for (int code = 33; code <= 126; ++code) {
        const pc::Glyph& rows = pc::glyph(static_cast<unsigned char>(code));
        EXPECT_NE(rows, pc::Glyph{}) << "character " << code << " is blank";
        EXPECT_TRUE(shapes.insert(rows).second) << "character " << code << " repeats a shape";
        for (const std::uint8_t row : rows) {
            EXPECT_EQ(row & 1U, 0U) << "character " << code << " touches its right neighbour";
        }
    }
    EXPECT_EQ(pc::glyph(' '), pc::Glyph{});
    // Bytes without a glyph show a box rather than nothing.
    EXPECT_EQ(pc::glyph(7), pc::glyph(200));
    EXPECT_NE(pc::glyph(7), pc::Glyph{});
}

}  // namespace
