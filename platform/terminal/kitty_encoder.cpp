#include "platform/terminal/kitty_encoder.hpp"

// zlib's input as const, which it only reads.
#define ZLIB_CONST
#include <zlib.h>

#include <array>
#include <cstring>
#include <new>
#include <string_view>

#include "platform/terminal/escape_sequences.hpp"

namespace platform {

namespace {

constexpr std::string_view base64_digits =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// A tile of the star field is runs: black, and the few pixels of each star
// repeated by the scale. In RGB those are runs of one byte, which zlib's
// run-length strategy finds as well as its full search, in a fraction of
// the time. In RGBA every fourth byte is the alpha, so that only a search
// for longer repeats finds anything (docs/benchmarks.md).
constexpr int rgb_level = Z_DEFAULT_COMPRESSION;  // the strategy does the work
constexpr int rgb_strategy = Z_RLE;
constexpr int rgba_level = 6;
constexpr int rgba_strategy = Z_DEFAULT_STRATEGY;
constexpr int window_bits = 15;  // zlib's default
constexpr int memory_level = 8;  // likewise

bool all_opaque(std::span<const std::uint8_t> rgba) {
    // Every pixel's bytes ANDed together: its alpha byte is 255 only when
    // every pixel's is. One word at a time, which the compiler vectorises.
    std::uint32_t all = 0xFFFFFFFFU;
    for (std::size_t i = 0; i + 4 <= rgba.size(); i += 4) {
        std::uint32_t word = 0;
        std::memcpy(&word, &rgba[i], sizeof word);
        all &= word;
    }
    std::array<std::uint8_t, 4> bytes{};
    std::memcpy(bytes.data(), &all, sizeof all);
    return bytes[3] == 0xFF;
}

// The red, green and blue of each pixel of `rgba`, into `rgb`.
void pack_rgb(std::span<const std::uint8_t> rgba, std::vector<std::uint8_t>& rgb) {
    const std::size_t pixels = rgba.size() / 4;
    // Each pixel's four bytes are copied whole and the next overwrites the
    // fourth: one byte to spare at the end.
    rgb.resize(pixels * 3 + 1);
    std::uint8_t* to = rgb.data();
    for (std::size_t i = 0; i < pixels; ++i, to += 3) {
        std::memcpy(to, &rgba[i * 4], 4);
    }
    rgb.resize(pixels * 3);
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

void KittyEncoder::EndStream::operator()(z_stream_s* stream) const {
    deflateEnd(stream);
    delete stream;
}

KittyEncoder::KittyEncoder() : stream_(new z_stream_s{}) {
    if (deflateInit2(stream_.get(), rgb_level, Z_DEFLATED, window_bits, memory_level,
                     rgb_strategy) != Z_OK) {
        // Its only failure is memory that cannot be had.
        delete stream_.release();
        throw std::bad_alloc();
    }
}

KittyEncoder::~KittyEncoder() = default;

void KittyEncoder::append(const KittyImage& image, std::span<const std::uint8_t> rgba,
                          std::string& out) {
    const bool opaque = all_opaque(rgba);
    std::span<const std::uint8_t> sent = rgba;
    if (opaque) {
        pack_rgb(rgba, rgb_);
        sent = rgb_;
    }

    z_stream_s& stream = *stream_;
    (void)deflateReset(&stream);
    // Before any input, so that nothing is compressed in the former way.
    (void)deflateParams(&stream, opaque ? rgb_level : rgba_level,
                        opaque ? rgb_strategy : rgba_strategy);
    compressed_.resize(deflateBound(&stream, static_cast<uLong>(sent.size())));
    stream.next_in = sent.data();
    stream.avail_in = static_cast<uInt>(sent.size());
    stream.next_out = compressed_.data();
    stream.avail_out = static_cast<uInt>(compressed_.size());
    // The bound holds the whole stream: one call ends it.
    (void)deflate(&stream, Z_FINISH);
    compressed_.resize(stream.total_out);

    base64_.clear();
    append_base64(compressed_, base64_);

    out += sequence::kitty_image_start;
    out += "i=" + std::to_string(image.number) + ",p=1,q=2,C=1,f=" + (opaque ? "24" : "32") +
           ",o=z,s=" + std::to_string(image.width_px) + ",v=" + std::to_string(image.height_px) +
           ",c=" + std::to_string(image.columns) + ",r=" + std::to_string(image.rows);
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
