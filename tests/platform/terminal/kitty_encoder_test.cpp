// Kitty images as a terminal reads them back: the same pixels, compressed,
// opaque ones as RGB, chunks no larger than kitty takes, the image's keys in
// its first chunk only.
#include "platform/terminal/kitty_encoder.hpp"

#include <gtest/gtest.h>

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

// Pixels of `width` x `height`: black with a few lit, noise everywhere when
// `noisy`, a transparent first column when `margin`.
std::vector<std::uint8_t> pixels(int width, int height, bool noisy, bool margin) {
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4, 0);
    std::mt19937 random(7);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
            const bool lit = noisy || (x * 7 + y * 13) % 97 == 0;
            for (int b = 0; b < 3; ++b) {
                p[b] = lit ? static_cast<std::uint8_t>(random()) : 0;
            }
            p[3] = margin && x == 0 ? 0 : 0xFF;
        }
    }
    return rgba;
}

TEST(KittyEncoder, ATerminalReadsBackTheSamePixels) {
    struct Case {
        const char* name;
        int width_px;
        int height_px;
        bool noisy;
        bool margin;
        const char* format;
        std::size_t chunks_at_least;
    };
    const Case cases[] = {
        {"a tile of stars", 80, 60, false, false, "24", 1},
        {"a tile at the margin", 54, 54, false, true, "32", 1},
        {"noise: more than one chunk", 80, 60, true, false, "24", 4},
        {"noise with a margin", 80, 60, true, true, "32", 5},
        {"one pixel", 1, 1, false, false, "24", 1},
    };
    platform::KittyEncoder encoder;  // one for all: nothing carries over
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::uint8_t> rgba = pixels(c.width_px, c.height_px, c.noisy, c.margin);
        std::string out = "\x1B[3;5H";
        encoder.append({.number = 42,
                        .width_px = c.width_px,
                        .height_px = c.height_px,
                        .columns = 8,
                        .rows = 3},
                       rgba, out);
        const std::vector<terminal_test::KittyImageRead> images =
            terminal_test::read_kitty_images(out);
        ASSERT_EQ(images.size(), 1U);
        const terminal_test::KittyImageRead& image = images.front();
        EXPECT_EQ(image.rgba, rgba) << "other pixels";
        const std::map<std::string, std::string> want = {
            {"a", "T"},
            {"i", "42"},
            {"p", "1"},
            {"q", "2"},
            {"C", "1"},
            {"f", c.format},
            {"o", "z"},
            {"s", std::to_string(c.width_px)},
            {"v", std::to_string(c.height_px)},
            {"c", "8"},
            {"r", "3"},
            {"m", image.chunks > 1 ? "1" : ""},
        };
        std::map<std::string, std::string> keys = image.keys;
        keys.try_emplace("m", "");
        EXPECT_EQ(keys, want);
        EXPECT_GE(image.chunks, c.chunks_at_least);
        EXPECT_LE(image.largest_chunk_bytes, platform::kitty_chunk_bytes);
        EXPECT_FALSE(image.more_keys_in_later_chunks);
        EXPECT_EQ(std::make_pair(image.row, image.column), std::make_pair(2, 4));
        if (!c.noisy && rgba.size() > 1000) {
            EXPECT_LT(out.size(), rgba.size() / 10) << "hardly compressed";
        }
    }
}

}  // namespace
