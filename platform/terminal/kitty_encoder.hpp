// One kitty graphics image as the escape sequences that send and place it:
// its pixels as a PNG (f=100) made here, in base64, in chunks of at most
// kitty_chunk_bytes of base64 each (m=1 on all but the last). The image keeps
// the number it is given (i=), so that an image sent again under the same
// number takes the place of the former one; the terminal answers nothing
// (q=2) and leaves the cursor where it is (C=1).
//
// The PNG holds each pixel as the index of its colour in the image's own
// palette (which may hold a transparent colour), in as few bits as the
// palette needs (1 for two colours, 2 for four, 4 for sixteen, else 8), or
// as four bytes (RGBA) when more colours are needed than a palette holds.
// The star field's picture (black, white and, beside a margin, the
// transparent colour) is then an eighth or a quarter of a byte a pixel where
// RGB is three bytes: fewer bytes for zlib to compress and to send than
// kitty's own zlib RGB (o=z, f=24) would be. The rows go unfiltered, so that
// a row shown again is a copy of the one above, which zlib finds
// (docs/benchmarks.md).
//
// The data travel in the stream itself (t=d): compressed, a refresh of the
// star field is about a kilobyte of base64, and nothing is left behind when
// the terminal never reads it (docs/benchmarks.md).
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

// An image's pixels, width_px x height_px, row after row from the top: with
// `colours` one byte each, the index of its colour there; without, four bytes
// each (red, green, blue, alpha).
struct KittyPixels {
    std::span<const std::uint8_t> bytes;
    // At most 256, each as RGBA bytes in memory order (alpha 0: transparent).
    std::span<const std::uint32_t> colours;
};

// The base64 of `bytes` (RFC 4648, padded with '='), appended to `out`.
void append_base64(std::span<const std::uint8_t> bytes, std::string& out);

class KittyEncoder {
  public:
    // A palette holds at most this many colours.
    static constexpr std::size_t max_colours = 256;

    KittyEncoder();
    ~KittyEncoder();
    KittyEncoder(const KittyEncoder&) = delete;
    KittyEncoder& operator=(const KittyEncoder&) = delete;

    // Appends to `out` the image of `pixels`.
    void append(const KittyImage& image, const KittyPixels& pixels, std::string& out);

  private:
    struct EndStream {
        void operator()(z_stream_s* stream) const;
    };
    // The PNG file of `pixels`, into png_.
    void make_png(const KittyImage& image, const KittyPixels& pixels);
    // `rows` compressed, into compressed_.
    void compress(std::span<const std::uint8_t> rows);

    // Kept from image to image: starting a zlib stream allocates its window
    // and tables.
    std::unique_ptr<z_stream_s, EndStream> stream_;
    std::vector<std::uint8_t> rows_;  // each row's filter byte and pixels, as compressed
    std::vector<std::uint8_t> compressed_;
    std::vector<std::uint8_t> png_;
    std::string base64_;
};

}  // namespace platform
