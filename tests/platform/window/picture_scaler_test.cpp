// The layout of the picture in the window and its scale: even pixels, a mix
// only in the window row or column that straddles two picture pixels, and a
// scale of a changed part that gives what a scale of the whole would.
#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <vector>

#include "picture_rect_printer.hpp"
#include "platform/window/picture_scaler.hpp"

namespace {

using pc::PictureRect;
using platform::AxisScale;

TEST(PictureArea, IsTheLargestCentred4To3Rectangle) {
    struct Case {
        int width, height;
        PictureRect area;
    };
    const Case cases[] = {
        {640, 480, {0, 0, 640, 480}},    {1920, 1200, {160, 0, 1760, 1200}},  // bars left and right
        {1000, 480, {180, 0, 820, 480}}, {640, 1000, {0, 260, 640, 740}},     // above and below
        {321, 240, {0, 0, 320, 240}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::picture_area(c.width, c.height), c.area) << c.width << "x" << c.height;
    }
}

// Every picture pixel covers the same share of the window, within the rounding
// of the two positions it shares with its neighbours; a position mixes only
// when it straddles a boundary, so a pixel keeps at least all but one of its
// whole positions unmixed.
TEST(AxisScale, GivesEachPixelTheSameShareAndMixesOnlyAtTheBoundary) {
    struct Case {
        int pixels, area_px;
    };
    for (const Case c :
         {Case{320, 1280}, Case{320, 1600}, Case{200, 480}, Case{200, 960}, Case{200, 1200},
          Case{320, 853}, Case{640, 1067}, Case{640, 640}, Case{200, 201}}) {
        SCOPED_TRACE(std::to_string(c.pixels) + " onto " + std::to_string(c.area_px));
        const AxisScale scale(c.pixels, c.area_px);
        ASSERT_EQ(scale.area_px(), c.area_px);
        std::vector<int> share(static_cast<std::size_t>(c.pixels), 0);
        std::vector<int> unmixed(static_cast<std::size_t>(c.pixels), 0);
        int mixes = 0;
        int previous = 0;
        for (int position = 0; position < c.area_px; ++position) {
            const AxisScale::Step step = scale.step(position);
            ASSERT_GE(step.pixel, previous);
            previous = step.pixel;
            share[static_cast<std::size_t>(step.pixel)] += step.weight;
            if (step.weight == 256) {
                ++unmixed[static_cast<std::size_t>(step.pixel)];
                continue;
            }
            ++mixes;
            ASSERT_GT(step.weight, 0);
            ASSERT_LT(step.pixel + 1, c.pixels);
            share[static_cast<std::size_t>(step.pixel) + 1] += 256 - step.weight;
        }
        const double even = 256.0 * c.area_px / c.pixels;
        const int whole = c.area_px / c.pixels;
        for (std::size_t pixel = 0; pixel < share.size(); ++pixel) {
            EXPECT_NEAR(share[pixel], even, 1.0) << "pixel " << pixel;
            EXPECT_GE(unmixed[pixel], whole - 1) << "pixel " << pixel;
        }
        EXPECT_LT(mixes, c.pixels) << "at most one mixed position between two pixels";
        if (c.area_px % c.pixels == 0) {
            EXPECT_EQ(mixes, 0) << "a whole multiple mixes nothing";
        }
    }
}

TEST(AxisScale, FindsThePositionsThatShowAPixel) {
    const AxisScale rows(200, 480);                            // 2.4 window rows a picture row
    EXPECT_EQ(rows.positions_of(0, 1), std::make_pair(0, 3));  // 0, 1 and the mixed 2
    EXPECT_EQ(rows.positions_of(5, 6), std::make_pair(12, 15));
    EXPECT_EQ(rows.positions_of(6, 7), std::make_pair(14, 17));
    EXPECT_EQ(rows.positions_of(199, 200), std::make_pair(477, 480));
    EXPECT_EQ(rows.positions_of(0, 200), std::make_pair(0, 480));
    const AxisScale columns(320, 1280);
    EXPECT_EQ(columns.positions_of(10, 12), std::make_pair(40, 48));
}

TEST(PixelMix, MixesEachChannelByItsShare) {
    EXPECT_EQ(platform::mix(0x00FFFFFFU, 0x00000000U, 256), 0x00FFFFFFU);
    EXPECT_EQ(platform::mix(0x00FFFFFFU, 0x00000000U, 0), 0x00000000U);
    EXPECT_EQ(platform::mix(0xFFFFFFFFU, 0x00000000U, 128), 0x7F7F7F7FU);
    EXPECT_EQ(platform::mix(0x00FF0000U, 0x000000FFU, 64), 0x003F00BFU);
    for (unsigned weight = 0; weight <= 256; weight += 32) {
        EXPECT_EQ(platform::mix(0x12345678U, 0x12345678U, weight), 0x12345678U) << weight;
    }
}

// A picture of scattered colours; its palette is the index in every channel.
class PictureScale : public ::testing::Test {
  protected:
    static constexpr int width = 320;
    static constexpr int height = 200;

    PictureScale() : picture(static_cast<std::size_t>(width) * height), colours(256) {
        for (std::size_t i = 0; i < picture.size(); ++i) {
            picture[i] = static_cast<std::uint8_t>((i * 2654435761U) >> 24U);
        }
        for (std::uint32_t i = 0; i < 256; ++i) {
            colours[i] = i * 0x010101U;
        }
    }

    std::vector<std::uint32_t> scaled_whole(int area_width, int area_height) {
        platform::PictureScaler scaler;
        scaler.set_geometry(width, height, area_width, area_height);
        std::vector<std::uint32_t> window(static_cast<std::size_t>(area_width) * area_height, 0);
        scaler.scale(picture, colours, PictureRect{0, 0, width, height}, window.data(), area_width);
        return window;
    }

    std::vector<std::uint8_t> picture;
    std::vector<std::uint32_t> colours;
};

TEST_F(PictureScale, AWholeMultipleRepeatsEachPixel) {
    const std::vector<std::uint32_t> window = scaled_whole(1280, 1000);
    for (int y = 0; y < 1000; ++y) {
        for (int x = 0; x < 1280; ++x) {
            const std::uint32_t expected = colours[picture[(y / 5) * width + x / 4]];
            ASSERT_EQ(window[static_cast<std::size_t>(y) * 1280 + x], expected) << x << "," << y;
        }
    }
}

// 2.4 window rows a picture row: window rows 0 and 1 show picture row 0 alone,
// row 2 is 0.4 of row 0 and 0.6 of row 1, row 3 shows row 1 alone, row 4 is 0.8
// of row 1 and 0.2 of row 2.
TEST_F(PictureScale, AStraddlingRowMixesTheTwoPixelsByTheirShares) {
    const std::vector<std::uint32_t> window = scaled_whole(1280, 480);
    const auto at = [&](int x, int y) { return window[static_cast<std::size_t>(y) * 1280 + x]; };
    const std::uint32_t top = colours[picture[0]];
    const std::uint32_t second = colours[picture[width]];
    const std::uint32_t third = colours[picture[std::size_t{2} * width]];
    EXPECT_EQ(at(0, 0), top);
    EXPECT_EQ(at(0, 1), top);
    EXPECT_EQ(at(0, 2), platform::mix(top, second, 102));
    EXPECT_EQ(at(0, 3), second);
    EXPECT_EQ(at(0, 4), platform::mix(second, third, 205));
}

// Scaling only the changed part into the window as it was gives what a scale
// of the whole new picture gives, and writes only inside the rectangle it
// reports.
TEST_F(PictureScale, APartScaledIntoTheOldWindowGivesTheWholeNewPicture) {
    struct Case {
        int area_width, area_height;
        PictureRect part;
    };
    for (const Case c : {Case{640, 480, {8, 5, 16, 6}}, Case{1600, 1200, {312, 199, 320, 200}},
                         Case{853, 640, {0, 0, 8, 1}}, Case{1067, 800, {96, 70, 144, 90}},
                         Case{200, 150, {40, 40, 48, 41}}}) {
        SCOPED_TRACE(std::to_string(c.area_width) + "x" + std::to_string(c.area_height));
        std::vector<std::uint32_t> window = scaled_whole(c.area_width, c.area_height);
        const std::vector<std::uint32_t> before = window;
        for (int y = c.part.top; y < c.part.bottom; ++y) {
            for (int x = c.part.left; x < c.part.right; ++x) {
                picture[static_cast<std::size_t>(y) * width + x] ^= 0xFFU;
            }
        }
        platform::PictureScaler scaler;
        scaler.set_geometry(width, height, c.area_width, c.area_height);
        const PictureRect written =
            scaler.scale(picture, colours, c.part, window.data(), c.area_width);
        EXPECT_EQ(window, scaled_whole(c.area_width, c.area_height));
        for (int y = 0; y < c.area_height; ++y) {
            for (int x = 0; x < c.area_width; ++x) {
                const bool inside = x >= written.left && x < written.right && y >= written.top &&
                                    y < written.bottom;
                const std::size_t i = static_cast<std::size_t>(y) * c.area_width + x;
                if (!inside) {
                    ASSERT_EQ(window[i], before[i]) << "outside the part at " << x << "," << y;
                }
            }
        }
    }
}

}  // namespace
