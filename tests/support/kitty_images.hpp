// Kitty graphics read back as a terminal reads them: each image's chunks
// joined, the base64 decoded, the data inflated (o=z) or read by libpng
// (f=100), and widened to RGBA. Whatever does not decode is a test failure,
// not a crash.
#pragma once

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace terminal_test {

struct KittyImageRead {
    std::map<std::string, std::string> keys;  // of its first chunk
    int row = -1;                             // of the cursor before it, from 0
    int column = -1;
    std::size_t chunks = 0;
    std::size_t largest_chunk_bytes = 0;     // of base64
    bool more_keys_in_later_chunks = false;  // any key beside m and q after the first
    int width_px = 0;                        // s and v, or the PNG's own
    int height_px = 0;
    int palette_entries = 0;         // of a PNG with a palette
    std::vector<std::uint8_t> rgba;  // width_px x height_px pixels, four bytes each
};

inline std::optional<std::vector<std::uint8_t>> decoded_base64(std::string_view text) {
    std::vector<std::uint8_t> bytes;
    std::uint32_t group = 0;
    int bits = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        int value = -1;
        if (c >= 'A' && c <= 'Z') {
            value = c - 'A';
        } else if (c >= 'a' && c <= 'z') {
            value = c - 'a' + 26;
        } else if (c >= '0' && c <= '9') {
            value = c - '0' + 52;
        } else if (c == '+') {
            value = 62;
        } else if (c == '/') {
            value = 63;
        } else if (c == '=' && text.size() % 4 == 0 && i + 2 >= text.size()) {
            continue;
        } else {
            return std::nullopt;
        }
        group = group << 6U | static_cast<std::uint32_t>(value);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            bytes.push_back(static_cast<std::uint8_t>(group >> static_cast<unsigned>(bits)));
        }
    }
    return bytes;
}

inline int key_number(const KittyImageRead& image, const std::string& key) {
    const auto found = image.keys.find(key);
    return found == image.keys.end() ? 0 : std::stoi(found->second);
}

// The pixels of a PNG (f=100), as libpng reads them, its CRCs and zlib's
// checksum checked.
inline void decode_png(const std::vector<std::uint8_t>& data, KittyImageRead& image) {
    ASSERT_FALSE(image.keys.contains("o")) << "a PNG compressed again";
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    ASSERT_NE(png_image_begin_read_from_memory(&png, data.data(), data.size()), 0) << png.message;
    image.width_px = static_cast<int>(png.width);
    image.height_px = static_cast<int>(png.height);
    image.palette_entries =
        (png.format & PNG_FORMAT_FLAG_COLORMAP) != 0 ? static_cast<int>(png.colormap_entries) : 0;
    png.format = PNG_FORMAT_RGBA;
    image.rgba.resize(PNG_IMAGE_SIZE(png));
    ASSERT_NE(png_image_finish_read(&png, nullptr, image.rgba.data(), 0, nullptr), 0)
        << png.message;
    EXPECT_EQ(png.warning_or_error, 0) << png.message;
}

// The pixels of `image`'s data: inflated when o=z, f=24 widened to opaque
// RGBA; a PNG as libpng reads it.
inline void decode_pixels(const std::vector<std::uint8_t>& data, KittyImageRead& image) {
    const int format = key_number(image, "f");
    if (format == 100) {
        decode_png(data, image);
        return;
    }
    ASSERT_TRUE(format == 24 || format == 32) << "format " << format;
    image.width_px = key_number(image, "s");
    image.height_px = key_number(image, "v");
    const std::size_t pixels = static_cast<std::size_t>(image.width_px) * image.height_px;
    const std::size_t size = pixels * (format == 24 ? 3 : 4);
    std::vector<std::uint8_t> raw(size);
    if (image.keys.contains("o")) {
        ASSERT_EQ(image.keys["o"], "z");
        uLongf got = size;
        ASSERT_EQ(uncompress(raw.data(), &got, data.data(), data.size()), Z_OK);
        ASSERT_EQ(got, size) << "inflated to another size";
    } else {
        ASSERT_EQ(data.size(), size);
        raw = data;
    }
    image.rgba.resize(pixels * 4);
    for (std::size_t i = 0; i < pixels; ++i) {
        const std::size_t from = i * (format == 24 ? 3 : 4);
        for (std::size_t b = 0; b < 3; ++b) {
            image.rgba[i * 4 + b] = raw[from + b];
        }
        image.rgba[i * 4 + 3] = format == 24 ? 0xFF : raw[from + 3];
    }
}

// Every image in `bytes`, in order.
inline std::vector<KittyImageRead> read_kitty_images(std::string_view bytes) {
    std::vector<KittyImageRead> images;
    // Each chunk's base64 is whole, as the terminal decodes it chunk by chunk.
    std::vector<std::uint8_t> data;
    bool more = false;
    int row = -1;
    int column = -1;
    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::size_t cursor = bytes.find("\x1B[", at);
        const std::size_t start = bytes.find("\x1B_G", at);
        if (start == std::string_view::npos) {
            break;
        }
        if (cursor < start) {
            // A cursor move "ESC [ row ; column H" before the image.
            const std::size_t end = bytes.find_first_not_of("0123456789;", cursor + 2);
            if (end != std::string_view::npos && bytes[end] == 'H') {
                const std::string_view numbers = bytes.substr(cursor + 2, end - cursor - 2);
                const std::size_t semicolon = numbers.find(';');
                if (semicolon != std::string_view::npos) {
                    row = std::stoi(std::string(numbers.substr(0, semicolon))) - 1;
                    column = std::stoi(std::string(numbers.substr(semicolon + 1))) - 1;
                }
            }
            at = cursor + 2;
            continue;
        }
        const std::size_t end = bytes.find("\x1B\\", start);
        EXPECT_NE(end, std::string_view::npos) << "an image not ended";
        if (end == std::string_view::npos) {
            break;
        }
        const std::string_view body = bytes.substr(start + 3, end - start - 3);
        at = end + 2;
        const std::size_t semicolon = body.find(';');
        const std::string_view control = body.substr(0, semicolon);
        const std::string_view payload =
            semicolon == std::string_view::npos ? std::string_view() : body.substr(semicolon + 1);
        std::map<std::string, std::string> keys;
        for (std::size_t from = 0; from <= control.size();) {
            std::size_t comma = control.find(',', from);
            comma = comma == std::string_view::npos ? control.size() : comma;
            const std::string_view pair = control.substr(from, comma - from);
            const std::size_t equals = pair.find('=');
            if (equals != std::string_view::npos) {
                keys[std::string(pair.substr(0, equals))] = std::string(pair.substr(equals + 1));
            }
            from = comma + 1;
        }
        if (!more) {
            if (!keys.contains("a") || keys["a"] != "T") {
                continue;  // not an image sent and shown: a deletion, a query
            }
            images.emplace_back();
            images.back().keys = keys;
            images.back().row = row;
            images.back().column = column;
            data.clear();
        } else {
            for (const auto& [key, value] : keys) {
                images.back().more_keys_in_later_chunks |= key != "m" && key != "q";
            }
        }
        KittyImageRead& image = images.back();
        ++image.chunks;
        image.largest_chunk_bytes = std::max(image.largest_chunk_bytes, payload.size());
        const std::optional<std::vector<std::uint8_t>> chunk = decoded_base64(payload);
        EXPECT_TRUE(chunk.has_value()) << "not base64: " << payload;
        if (chunk) {
            data.insert(data.end(), chunk->begin(), chunk->end());
        }
        more = keys.contains("m") && keys["m"] == "1";
        if (!more) {
            decode_pixels(data, image);
        }
    }
    EXPECT_FALSE(more) << "the last image's data not ended";
    return images;
}

}  // namespace terminal_test
