// The bytes that bring the terminal's text cells up to date.
#include "platform/terminal/cell_output.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

using platform::CellLayout;

TEST(CellOutput, OnlyChangedCellsAreWritten) {
    const CellLayout layout{10, 2, 12, 2};  // cells 11-22 of rows 3 and 4, from 1
    const std::vector<char32_t> blank(24, U' ');
    std::vector<char32_t> wanted = blank;
    EXPECT_EQ(platform::cell_changes(blank, wanted, layout), "") << "nothing changed";

    wanted[0] = U'\u2801';
    wanted[2] = U'x';  // two cells on: the one between is written again
    wanted[9] = U'y';  // far on: a jump
    wanted[13] = U'\u2840';
    EXPECT_EQ(platform::cell_changes(blank, wanted, layout),
              "\x1B[3;11H\xE2\xA0\x81 x\x1B[6Cy"
              "\x1B[4;12H\xE2\xA1\x80");
}

}  // namespace
