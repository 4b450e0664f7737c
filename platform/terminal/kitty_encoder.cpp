#include "platform/terminal/kitty_encoder.hpp"

#include <zlib.h>

#include <algorithm>
#include <new>
#include <string_view>

#include "platform/terminal/escape_sequences.hpp"

namespace platform {

namespace {

constexpr std::string_view base64_digits =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// zlib's fastest level: a tile of the star field is mostly runs of black,
// which every level finds alike (docs/benchmarks.md).
constexpr int compression_level = 1;

bool all_opaque(std::span<const std::uint8_t> rgba) {
    for (std::size_t i = 3; i < rgba.size(); i += 4) {
        if (rgba[i] != 0xFF) {
            return false;
        }
    }
    return true;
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
    if (deflateInit(stream_.get(), compression_level) != Z_OK) {
        // Its only failure is memory that cannot be had.
        delete stream_.release();
        throw std::bad_alloc();
    }
}

KittyEncoder::~KittyEncoder() = default;

void KittyEncoder::append(const KittyImage& image, std::span<const std::uint8_t> rgba,
                          std::string& out) {
    const bool opaque = all_opaque(rgba);
    if (opaque) {
        pixels_.resize(rgba.size() / 4 * 3);
        std::uint8_t* to = pixels_.data();
        for (std::size_t i = 0; i + 4 <= rgba.size(); i += 4, to += 3) {
            to[0] = rgba[i];
            to[1] = rgba[i + 1];
            to[2] = rgba[i + 2];
        }
    } else {
        pixels_.assign(rgba.begin(), rgba.end());
    }

    z_stream_s& stream = *stream_;
    (void)deflateReset(&stream);
    compressed_.resize(deflateBound(&stream, static_cast<uLong>(pixels_.size())));
    stream.next_in = pixels_.data();
    stream.avail_in = static_cast<uInt>(pixels_.size());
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
