// The screen as pixel graphics, sixel or kitty images, at the layout's whole
// multiple (layout.hpp). The picture is cut into tiles of a band of cell rows
// each (as high as whole sixel bands; the last as high as the rows left, a
// sixel one cut to whole bands), and only the tiles whose part of the screen
// changed are sent again. After the terminal was cleared every tile is sent:
// its cells' black need not be the picture's.
//
// Sixel is encoded here, straight from the palette indices (sixel_encoder.hpp).
// A terminal spends most of its time on a sixel image in making the image
// (some 150 us in xterm, however small) and then on each pixel of its box,
// set or not, twice as long on one that is set. So a refresh is one image,
// over the box of the changed tiles of all bands. Every pixel of the picture
// in that box is set: a terminal may take a new image's cells from the images
// under it (mlterm does), so that a pixel left unset would lose what it
// showed. A picture drawn whole (on a cleared terminal, or at a new width)
// goes band by band, so that a refresh holds one band's bytes. The terminal
// output refreshes sixel 40 times a second rather than 60, which spares the
// terminal a third of its decoding (docs/benchmarks.md).
//
// Kitty images go tile by tile, each compressed by zlib (kitty_encoder.hpp).
// Both encoders are our own: a general image library matches every pixel
// against its palette, most of a refresh's CPU for a picture of two colours,
// and sends kitty images as plain RGBA, tens of MB a second.
//
// The box the terminal shows is the 4:3 picture and nothing more: the margin
// between the picture and its cells' edges is transparent (sixel's P2=1
// background, kitty's alpha), so it keeps the cells' own background. A kitty
// tile keeps its own image number, so that a tile sent again takes the place
// of its former image instead of piling up in the terminal.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/terminal/layout.hpp"

namespace platform {

class KittyEncoder;

enum class PixelProtocol { sixel, kitty };

class PixelPicture {
  public:
    // Tiles are this many cells wide: each image costs its header and palette,
    // and a wider tile more pixels sent again for one star.
    static constexpr int tile_columns = 8;

    PixelPicture(const PixelLayout& layout, PixelProtocol protocol);
    ~PixelPicture();
    PixelPicture(const PixelPicture&) = delete;
    PixelPicture& operator=(const PixelPicture&) = delete;

    [[nodiscard]] const PixelLayout& layout() const { return layout_; }
    [[nodiscard]] PixelProtocol protocol() const { return protocol_; }

    // The bytes that bring the terminal to the picture of `width_px` x 200
    // palette indices from the one the last call brought it to, handed to
    // `send` image by image (its cursor move and its image: a kitty tile, a
    // sixel band of a picture drawn whole, or the one sixel image of the
    // changes); a `send` that answers false ends the refresh. `cleared`: the
    // terminal shows nothing but its cells' background.
    void send_changes(std::span<const std::uint8_t> indices, int width_px, bool cleared,
                      const std::function<bool(std::string_view)>& send);
    // The same bytes, all in one string.
    std::string changes(std::span<const std::uint8_t> indices, int width_px, bool cleared);

  private:
    struct Tile {
        int column = 0;  // of the layout's cells, from 0
        int row = 0;
        int columns = 0;
        int rows = 0;
        int first_x_px = 0;  // in the picture area, from its corner
        int first_y_px = 0;
        int width_px = 0;
        int height_px = 0;
        // The screen's pixels that it shows, ends included; none when
        // source_first_x is -1 (a tile of the margin only).
        int source_first_x = -1;
        int source_last_x = -1;
        int source_first_y = -1;
        int source_last_y = -1;
    };

    // The tiles of a band of cell rows, [first_tile, end_tile) of tiles_.
    struct Band {
        std::size_t first_tile = 0;
        std::size_t end_tile = 0;
    };

    void map_source(int width_px);
    [[nodiscard]] bool source_changed(const Tile& tile,
                                      std::span<const std::uint8_t> indices) const;
    void send_sixel_changes(std::span<const std::uint8_t> indices, bool everything,
                            const std::function<bool(std::string_view)>& send);
    // The sixel image of the tiles from `first` to its lower right `last`.
    void append_sixel(const Tile& first, const Tile& last, std::span<const std::uint8_t> indices,
                      std::string& out);
    // Its registers, into registers_.
    void paint_registers(const Tile& first, const Tile& last,
                         std::span<const std::uint8_t> indices);

    void send_kitty_changes(std::span<const std::uint8_t> indices, bool everything, bool cleared,
                            const std::function<bool(std::string_view)>& send);
    // Paints the tile's pixels.
    void paint(const Tile& tile, std::span<const std::uint8_t> indices);
    void encode(const Tile& tile, std::size_t number, std::string& out);

    PixelLayout layout_;
    PixelProtocol protocol_;
    int area_width_px_ = 0;
    int area_height_px_ = 0;
    std::vector<Tile> tiles_;
    std::vector<Band> bands_;
    // Sixel: the register of each palette index, and one image's registers,
    // painted just before it is encoded.
    std::array<std::uint8_t, 256> registers_of_{};
    std::vector<std::uint8_t> registers_;
    // Kitty: one tile, painted just before it is encoded.
    std::vector<std::uint8_t> rgba_;
    std::vector<std::uint32_t> colours_;  // the palette as RGBA bytes in memory order
    // For each pixel column and row of the area the screen's column and row,
    // -1 in the margins; for the source width they were made for.
    int mapped_width_px_ = 0;
    std::vector<int> source_x_;
    std::vector<int> source_y_;
    std::vector<std::uint8_t> previous_;   // the indices of the picture shown
    std::unique_ptr<KittyEncoder> kitty_;  // kitty only
};

}  // namespace platform
