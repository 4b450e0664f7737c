// The screen as sixel and kitty images: only the tiles that changed are sent,
// each where its cells are, a sixel image with only the colours it uses, a
// kitty tile always under its own image number.
#include "platform/terminal/pixel_picture.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::PixelProtocol;

int count(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++n;
    }
    return n;
}

TEST(PixelPicture, SendsOnlyTheTilesThatChanged) {
    // 120 x 48 cells of 10 x 20 pixels: three times 320 x 240 in cells 13 to
    // 108 of rows 6 to 41 (from 1), tiles of 8 x 3 cells (80 x 60 pixels).
    const auto layout = platform::lay_out_pixels({120, 48, 1200, 960});
    ASSERT_TRUE(layout.has_value());
    for (const PixelProtocol protocol : {PixelProtocol::sixel, PixelProtocol::kitty}) {
        SCOPED_TRACE(protocol == PixelProtocol::sixel ? "sixel" : "kitty");
        const std::string image = protocol == PixelProtocol::sixel ? "\x1BP" : "\x1B_Ga=T";
        platform::PixelPicture picture(*layout, protocol);
        std::vector<std::uint8_t> screen(std::size_t{320} * 200, 0);

        EXPECT_EQ(picture.changes(screen, 320, true), "") << "a black screen on a cleared one";

        screen[10 * 320 + 10] = 15;
        const std::string one_star = picture.changes(screen, 320, false);
        EXPECT_EQ(count(one_star, image), 1);
        EXPECT_TRUE(one_star.starts_with("\x1B[6;13H" + image)) << "not at the first tile";
        EXPECT_EQ(picture.changes(screen, 320, false), "") << "nothing changed";

        // The star moves far: its old tile is sent black, its new one with it.
        screen[10 * 320 + 10] = 0;
        screen[150 * 320 + 200] = 15;
        const std::string moved = picture.changes(screen, 320, false);
        EXPECT_EQ(count(moved, image), 2);
        if (protocol == PixelProtocol::sixel) {
            EXPECT_EQ(count(one_star, ";2;"), 2) << "colours defined beside black and white";
            EXPECT_NE(one_star.find("#15;2;100;100;100"), std::string::npos) << one_star;
        }
        if (protocol == PixelProtocol::kitty) {
            EXPECT_EQ(count(one_star, "i=1,p=1,q=2,C=1,"), 1);
            EXPECT_EQ(count(moved, "i=1,p=1,q=2,C=1,"), 1) << "the first tile's own number";
            EXPECT_EQ(count(moved, "i=116,"), 1) << "band 10, tile 8";
        }

        // Drawn anew on a cleared terminal: only the tile that is not black.
        EXPECT_EQ(count(picture.changes(screen, 320, true), image), 1);
    }
}

}  // namespace
