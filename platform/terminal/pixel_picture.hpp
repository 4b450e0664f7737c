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
// Kitty does not go by tiles: a refresh in which anything changed is one
// image of all the picture's cells, a PNG of the colours in use in as few
// bits a pixel as they need (kitty_encoder.hpp). An image per changed tile
// spent more of its bytes on keys and framing than on pixels; the whole
// picture so is fewer bytes than the changed tiles were, for less CPU
// (docs/benchmarks.md). The image keeps one number, so that each takes the
// place of the one before and the terminal holds one image. Animation frames
// (a=f, to send only what changed) are not used: not every terminal that
// shows kitty images has them.
// Both encoders are our own: a general image library matches every pixel
// against its palette, most of a refresh's CPU for a picture of two colours,
// and sends kitty images as plain RGBA, tens of MB a second.
//
// The box the terminal shows is the 4:3 picture and nothing more: the margin
// between the picture and its cells' edges is transparent (sixel's P2=1
// background, kitty's transparent colour), so it keeps the cells' own
// background.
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
    // `send` image by image (its cursor move and its image: the kitty
    // picture, a sixel band of a picture drawn whole, or the one sixel image
    // of the changes); a `send` that answers false ends the refresh. `cleared`: the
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

    void send_kitty_changes(std::span<const std::uint8_t> indices, bool everything,
                            const std::function<bool(std::string_view)>& send);
    // Paints the picture's cells into pixels_, and their colours into
    // image_colours_.
    void paint(std::span<const std::uint8_t> indices);
    void encode(std::string& out);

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
    // Kitty: the picture's cells, painted just before they are encoded, a
    // byte a pixel (its colour's entry in image_colours_: the transparent
    // margin first, where there is one, then the screen's colours in use);
    // four (RGBA) and no image_colours_ when those are more than an image's
    // palette takes.
    std::vector<std::uint8_t> pixels_;
    std::vector<std::uint32_t> image_colours_;
    std::array<std::uint8_t, 256> entry_of_{};  // each palette index's entry
    std::vector<std::uint32_t> colours_;        // the palette as RGBA bytes in memory order
    std::string kitty_bytes_;                   // a refresh's image
    // For each pixel column and row of the area the screen's column and row,
    // -1 in the margins; for the source width they were made for.
    int mapped_width_px_ = 0;
    std::vector<int> source_x_;
    std::vector<int> source_y_;
    std::vector<std::uint8_t> previous_;   // the indices of the picture shown
    std::unique_ptr<KittyEncoder> kitty_;  // kitty only
};

}  // namespace platform
