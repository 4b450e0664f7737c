// Kitty images as a terminal reads them back: the same pixels, as a PNG of
// the palette given or of RGBA, compressed, in chunks no larger than kitty
// takes, the image's keys in its first chunk only.
#include "platform/terminal/kitty_encoder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "kitty_images.hpp"

namespace {

std::string base64_of(std::string_view text) {
    std::string out = "prefix:";
    platform::append_base64(
        std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), out);
    return out;
}

TEST(KittyEncoder, Base64AsRfc4648HasIt) {
    struct Case {
        std::string_view text;
        std::string_view want;
    };
    const Case cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {"\xFF\xFE\x80", "//6A"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(base64_of(c.text), "prefix:" + std::string(c.want)) << c.text;
    }
}

// An image of `width` x `height`: one byte a pixel, an index into `colours`,
// or RGBA when there are none; each row shown twice, as a scaled picture's
// rows are (the second one sent as no change from the first). Black with a
// few lit pixels, or noise everywhere when `noisy`; transparent in the first
// column when `margin`.
struct Pixels {
    std::vector<std::uint8_t> bytes;
    std::vector<std::uint32_t> colours;
    std::vector<std::uint8_t> rgba;  // as a terminal shows them
};

std::uint32_t rgba_word(std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                        std::uint8_t alpha) {
    const std::array<std::uint8_t, 4> bytes{red, green, blue, alpha};
    std::uint32_t word = 0;
    std::memcpy(&word, bytes.data(), sizeof word);
    return word;
}

Pixels pixels(int width, int height, bool noisy, bool margin, std::size_t colours) {
    Pixels out;
    std::mt19937 random(7);
    for (std::size_t i = 0; i < colours; ++i) {
        out.colours.push_back(i == 0 && margin
                                  ? 0U
                                  : rgba_word(static_cast<std::uint8_t>(random()),
                                              static_cast<std::uint8_t>(random()),
                                              static_cast<std::uint8_t>(random()), 0xFF));
    }
    const std::size_t pixel_bytes = colours > 0 ? 1 : 4;
    out.bytes.resize(static_cast<std::size_t>(width) * height * pixel_bytes);
    out.rgba.resize(static_cast<std::size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::size_t at = static_cast<std::size_t>(y) * width + x;
            if (y % 2 == 1) {  // the row above again
                std::copy_n(&out.bytes[(at - width) * pixel_bytes], pixel_bytes,
                            &out.bytes[at * pixel_bytes]);
                std::copy_n(&out.rgba[(at - width) * 4], 4, &out.rgba[at * 4]);
                continue;
            }
            const bool lit = noisy || (x * 7 + y * 13) % 97 == 0;
            const bool transparent = margin && x == 0;
            std::uint32_t colour = 0;
            if (colours > 0) {
                const std::size_t first = margin ? 1 : 0;
                const std::size_t index =
                    transparent ? 0 : (lit ? first + random() % (colours - first) : first);
                out.bytes[at] = static_cast<std::uint8_t>(index);
                colour = out.colours[index];
            } else {
                colour = transparent ? 0U
                                     : rgba_word(lit ? static_cast<std::uint8_t>(random()) : 0,
                                                 lit ? static_cast<std::uint8_t>(random()) : 0,
                                                 lit ? static_cast<std::uint8_t>(random()) : 0,
                                                 lit ? static_cast<std::uint8_t>(random()) : 0xFF);
                std::memcpy(&out.bytes[at * 4], &colour, sizeof colour);
            }
            std::memcpy(&out.rgba[at * 4], &colour, sizeof colour);
        }
    }
    return out;
}

TEST(KittyEncoder, ATerminalReadsBackTheSamePixels) {
    struct Case {
        const char* name;
        int width_px;
        int height_px;
        bool noisy;
        bool margin;
        std::size_t colours;  // 0: RGBA
        std::size_t chunks_at_least;
    };
    // Rows of 77 pixels end in a part of a byte at 1, 2 and 4 bits a pixel.
    const Case cases[] = {
        {"stars of two colours: 1 bit", 640, 480, false, false, 2, 1},
        {"stars and a transparent margin: 2 bits", 648, 486, false, true, 3, 1},
        {"five colours: 4 bits", 648, 486, false, true, 5, 1},
        {"noise of two colours, rows of 77", 77, 30, true, false, 2, 1},
        {"noise of four colours, rows of 77", 77, 30, true, true, 4, 1},
        {"noise of sixteen colours, rows of 77", 77, 30, true, false, 16, 1},
        {"noise of all colours: more than one chunk", 200, 100, true, false, 256, 4},
        {"noise of all colours and a margin", 200, 100, true, true, 256, 4},
        {"noise in RGBA, a margin", 100, 60, true, true, 0, 4},
        {"stars in RGBA", 640, 480, false, false, 0, 1},
        {"one pixel", 1, 1, false, false, 1, 1},
    };
    platform::KittyEncoder encoder;  // one for all: nothing carries over
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Pixels image_pixels = pixels(c.width_px, c.height_px, c.noisy, c.margin, c.colours);
        std::string out = "\x1B[3;5H";
        encoder.append({.number = 42,
                        .width_px = c.width_px,
                        .height_px = c.height_px,
                        .columns = 8,
                        .rows = 3},
                       {.bytes = image_pixels.bytes, .colours = image_pixels.colours}, out);
        const std::vector<terminal_test::KittyImageRead> images =
            terminal_test::read_kitty_images(out);
        ASSERT_EQ(images.size(), 1U);
        const terminal_test::KittyImageRead& image = images.front();
        EXPECT_EQ(image.width_px, c.width_px);
        EXPECT_EQ(image.height_px, c.height_px);
        EXPECT_EQ(image.rgba, image_pixels.rgba) << "other pixels";
        EXPECT_EQ(image.palette_entries, static_cast<int>(c.colours));
        const std::map<std::string, std::string> want = {
            {"a", "T"}, {"i", "42"}, {"p", "1"},
            {"q", "2"}, {"C", "1"},  {"f", "100"},
            {"c", "8"}, {"r", "3"},  {"m", image.chunks > 1 ? "1" : ""},
        };
        std::map<std::string, std::string> keys = image.keys;
        keys.try_emplace("m", "");
        EXPECT_EQ(keys, want);
        EXPECT_GE(image.chunks, c.chunks_at_least);
        EXPECT_LE(image.largest_chunk_bytes, platform::kitty_chunk_bytes);
        EXPECT_FALSE(image.more_keys_in_later_chunks);
        EXPECT_EQ(std::make_pair(image.row, image.column), std::make_pair(2, 4));
        if (!c.noisy && image_pixels.bytes.size() > 1000) {
            EXPECT_LT(out.size(), image_pixels.bytes.size() / 10) << "hardly compressed";
        }
    }
}

}  // namespace
