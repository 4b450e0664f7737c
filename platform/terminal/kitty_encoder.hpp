// One kitty graphics image as the escape sequences that send and place it:
// its pixels compressed by zlib (o=z) and in base64, in chunks of at most
// kitty_chunk_bytes of base64 each (m=1 on all but the last). The image keeps
// the number it is given (i=), so that an image sent again under the same
// number takes the place of the former one; the terminal answers nothing
// (q=2) and leaves the cursor where it is (C=1). Pixels that are all opaque
// go as RGB (f=24), a quarter fewer bytes to compress; an image with any
// transparent pixel as RGBA (f=32).
//
// The data travel in the stream itself (t=d): compressed, a tile of the star
// field is some 75 bytes of base64, hardly more than the name of a shared
// memory object or a temporary file would be, and nothing is left behind
// when the terminal never reads it (docs/benchmarks.md).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

struct z_stream_s;  // zlib's, kept out of the headers

namespace platform {

// The base64 of one chunk: the most that kitty takes in one escape sequence.
inline constexpr std::size_t kitty_chunk_bytes = 4096;

struct KittyImage {
    std::uint32_t number = 1;  // i=, from 1
    int width_px = 0;
    int height_px = 0;
    // The cells it is shown in, from the cursor; its pixels fill them.
    int columns = 0;
    int rows = 0;
};

// The base64 of `bytes` (RFC 4648, padded with '='), appended to `out`.
void append_base64(std::span<const std::uint8_t> bytes, std::string& out);

class KittyEncoder {
  public:
    KittyEncoder();
    ~KittyEncoder();
    KittyEncoder(const KittyEncoder&) = delete;
    KittyEncoder& operator=(const KittyEncoder&) = delete;

    // Appends to `out` the image of `rgba`: width_px x height_px pixels of
    // four bytes (red, green, blue, alpha), row after row from the top.
    void append(const KittyImage& image, std::span<const std::uint8_t> rgba, std::string& out);

  private:
    struct EndStream {
        void operator()(z_stream_s* stream) const;
    };
    // Kept from image to image: starting a zlib stream allocates its window
    // and tables, which cost more than a tile of the star field to compress.
    std::unique_ptr<z_stream_s, EndStream> stream_;
    std::vector<std::uint8_t> rgb_;  // an opaque image's pixels, as sent
    std::vector<std::uint8_t> compressed_;
    std::string base64_;
};

}  // namespace platform
