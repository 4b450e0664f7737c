#include "platform/terminal/kitty_encoder.hpp"

// zlib's input as const, which it only reads.
#define ZLIB_CONST
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string_view>

#include "platform/png/zlib_library.hpp"
#include "platform/terminal/escape_sequences.hpp"

namespace platform {

namespace {

constexpr std::string_view base64_digits =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// A scaled picture's rows come again and again: zlib's search finds each
// as a copy of the one above, for a few bytes, where its run-length strategy
// (a third of the time) sends each row's runs again, nearly twice the bytes
// (docs/benchmarks.md).
constexpr int level = Z_DEFAULT_COMPRESSION;
constexpr int strategy = Z_DEFAULT_STRATEGY;
constexpr int window_bits = 15;  // zlib's default
constexpr int memory_level = 8;  // likewise

constexpr std::array<std::uint8_t, 8> png_signature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::uint8_t png_indexed = 3;  // colour types
constexpr std::uint8_t png_rgba = 6;
constexpr std::uint8_t png_no_filter = 0;

// The CRC-32 that ends each PNG chunk (that of ISO 3309, zlib's crc32),
// here so that zlib is only the compression.
constexpr std::array<std::uint32_t, 256> crc_table = [] {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < table.size(); ++n) {
        std::uint32_t c = n;
        for (int bit = 0; bit < 8; ++bit) {
            c = (c & 1U) != 0 ? 0xEDB88320U ^ (c >> 1U) : c >> 1U;
        }
        table[n] = c;
    }
    return table;
}();

std::uint32_t updated_crc(std::uint32_t crc, std::span<const std::uint8_t> bytes) {
    for (const std::uint8_t byte : bytes) {
        crc = crc_table[(crc ^ byte) & 0xFFU] ^ (crc >> 8U);
    }
    return crc;
}

void append_big_endian(std::uint32_t value, std::vector<std::uint8_t>& out) {
    for (const unsigned shift : {24U, 16U, 8U, 0U}) {
        out.push_back(static_cast<std::uint8_t>(value >> shift));
    }
}

// A PNG chunk: the length of its data, its type, the data, the CRC of type
// and data.
void append_chunk(std::string_view type, std::span<const std::uint8_t> data,
                  std::vector<std::uint8_t>& png) {
    append_big_endian(static_cast<std::uint32_t>(data.size()), png);
    const std::size_t start = png.size();
    png.insert(png.end(), type.begin(), type.end());
    png.insert(png.end(), data.begin(), data.end());
    const std::uint32_t crc = updated_crc(0xFFFFFFFFU, std::span(png).subspan(start)) ^ 0xFFFFFFFFU;
    append_big_endian(crc, png);
}

// The fewest bits a pixel of PNG's (1, 2, 4 or 8) that number `colours`.
int bits_for(std::size_t colours) {
    int bits = 1;
    while (colours > (std::size_t{1} << static_cast<unsigned>(bits))) {
        bits *= 2;
    }
    return bits;
}

// Each row of `pixels` (`width` of them a row, `pixel_bytes` each) after its
// filter byte (none: the pixels as they are), packed to `bits` a pixel from
// the high bits of each byte when the pixels are one byte each, into `rows`.
// A row the same as the one above is copied.
void pack_rows(std::span<const std::uint8_t> pixels, std::size_t width, std::size_t pixel_bytes,
               int bits, std::vector<std::uint8_t>& rows) {
    const std::size_t in_bytes = width * pixel_bytes;
    const std::size_t out_bytes = pixel_bytes == 1 ? (width * bits + 7) / 8 : in_bytes;
    const std::size_t height = pixels.size() / in_bytes;
    rows.resize(height * (out_bytes + 1));
    const auto per_byte = static_cast<std::size_t>(8 / bits);
    for (std::size_t y = 0; y < height; ++y) {
        const std::uint8_t* row = &pixels[y * in_bytes];
        std::uint8_t* out = &rows[y * (out_bytes + 1)];
        if (y > 0 && std::memcmp(row, row - in_bytes, in_bytes) == 0) {
            std::copy_n(out - (out_bytes + 1), out_bytes + 1, out);
            continue;
        }
        *out++ = png_no_filter;
        if (out_bytes == in_bytes) {
            std::copy_n(row, in_bytes, out);
            continue;
        }
        for (std::size_t x = 0; x < width; x += per_byte, ++out) {
            unsigned byte = 0;
            for (std::size_t k = 0; k < per_byte; ++k) {
                const unsigned pixel = x + k < width ? row[x + k] : 0U;
                byte = byte << static_cast<unsigned>(bits) | pixel;
            }
            *out = static_cast<std::uint8_t>(byte);
        }
    }
}

}  // namespace

void append_base64(std::span<const std::uint8_t> bytes, std::string& out) {
    const std::size_t start = out.size();
    out.resize(start + (bytes.size() + 2) / 3 * 4);
    char* at = &out[start];
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t group = static_cast<std::uint32_t>(bytes[i]) << 16U |
                                    static_cast<std::uint32_t>(bytes[i + 1]) << 8U | bytes[i + 2];
        *at++ = base64_digits[group >> 18U];
        *at++ = base64_digits[(group >> 12U) & 0x3FU];
        *at++ = base64_digits[(group >> 6U) & 0x3FU];
        *at++ = base64_digits[group & 0x3FU];
    }
    if (i < bytes.size()) {
        const bool two = i + 1 < bytes.size();
        const std::uint32_t group = static_cast<std::uint32_t>(bytes[i]) << 16U |
                                    (two ? static_cast<std::uint32_t>(bytes[i + 1]) << 8U : 0U);
        *at++ = base64_digits[group >> 18U];
        *at++ = base64_digits[(group >> 12U) & 0x3FU];
        *at++ = two ? base64_digits[(group >> 6U) & 0x3FU] : '=';
        *at++ = '=';
    }
}

namespace {

// zlib, opened by the first encoder (zlib_library.hpp): a run that sends no
// kitty image never maps it.
const ZlibDeflate& opened_zlib() {
    std::string unused;
    return *zlib_deflate(unused);
}

}  // namespace

void KittyEncoder::EndStream::operator()(z_stream_s* stream) const {
    (void)opened_zlib().end(stream);
    delete stream;
}

KittyEncoder::KittyEncoder() : stream_(new z_stream_s{}) {
    std::string why_not;
    const ZlibDeflate* zlib = zlib_deflate(why_not);
    if (zlib == nullptr) {
        delete stream_.release();
        throw std::runtime_error("kitty images need zlib: " + why_not);
    }
    if (zlib->init2(stream_.get(), level, Z_DEFLATED, window_bits, memory_level, strategy) !=
        Z_OK) {
        // Its only failure is memory that cannot be had.
        delete stream_.release();
        throw std::bad_alloc();
    }
}

KittyEncoder::~KittyEncoder() = default;

void KittyEncoder::compress(std::span<const std::uint8_t> rows) {
    const ZlibDeflate& zlib = opened_zlib();
    z_stream_s& stream = *stream_;
    (void)zlib.reset(&stream);
    compressed_.resize(zlib.bound(&stream, static_cast<uLong>(rows.size())));
    stream.next_in = rows.data();
    stream.avail_in = static_cast<uInt>(rows.size());
    stream.next_out = compressed_.data();
    stream.avail_out = static_cast<uInt>(compressed_.size());
    // The bound holds the whole stream: one call ends it.
    (void)zlib.deflate(&stream, Z_FINISH);
    compressed_.resize(stream.total_out);
}

void KittyEncoder::make_png(const KittyImage& image, const KittyPixels& pixels) {
    const bool indexed = !pixels.colours.empty();
    const int bits = indexed ? bits_for(pixels.colours.size()) : 8;
    pack_rows(pixels.bytes, static_cast<std::size_t>(image.width_px), indexed ? 1 : 4, bits, rows_);
    compress(rows_);

    png_.assign(png_signature.begin(), png_signature.end());
    std::vector<std::uint8_t> header;
    append_big_endian(static_cast<std::uint32_t>(image.width_px), header);
    append_big_endian(static_cast<std::uint32_t>(image.height_px), header);
    // The bits of a pixel or of each of its channels, the colour type,
    // deflate, the five filters, not interlaced.
    header.insert(header.end(),
                  {static_cast<std::uint8_t>(bits), indexed ? png_indexed : png_rgba, 0, 0, 0});
    append_chunk("IHDR", header, png_);
    if (indexed) {
        std::array<std::uint8_t, max_colours * 3> palette{};
        std::array<std::uint8_t, max_colours> alphas{};
        std::size_t alphas_sent = 0;  // up to the last that is not opaque
        for (std::size_t i = 0; i < pixels.colours.size(); ++i) {
            std::array<std::uint8_t, 4> rgba{};
            std::memcpy(rgba.data(), &pixels.colours[i], rgba.size());
            std::copy_n(rgba.begin(), 3, &palette[i * 3]);
            alphas[i] = rgba[3];
            alphas_sent = rgba[3] != 0xFF ? i + 1 : alphas_sent;
        }
        append_chunk("PLTE", std::span(palette).first(pixels.colours.size() * 3), png_);
        if (alphas_sent > 0) {
            append_chunk("tRNS", std::span(alphas).first(alphas_sent), png_);
        }
    }
    append_chunk("IDAT", compressed_, png_);
    append_chunk("IEND", {}, png_);
}

void KittyEncoder::append(const KittyImage& image, const KittyPixels& pixels, std::string& out) {
    make_png(image, pixels);
    base64_.clear();
    append_base64(png_, base64_);

    out += sequence::kitty_image_start;
    out += "i=" + std::to_string(image.number) +
           ",p=1,q=2,C=1,f=100,c=" + std::to_string(image.columns) +
           ",r=" + std::to_string(image.rows);
    // The first chunk carries the image's keys, the others only whether more
    // follow (and that nothing is answered).
    std::string_view data = base64_;
    bool first = true;
    do {
        const std::string_view chunk = data.substr(0, kitty_chunk_bytes);
        data.remove_prefix(chunk.size());
        if (!first) {
            out += sequence::kitty_chunk_start;
        }
        if (!data.empty()) {
            out += first ? ",m=1" : "m=1,q=2";
        } else if (!first) {
            out += "m=0,q=2";
        }
        out += ';';
        out += chunk;
        out += sequence::string_terminator;
        first = false;
    } while (!data.empty());
}

}  // namespace platform
