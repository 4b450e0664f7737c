// The screen as pixel graphics, sixel or kitty images, at the layout's whole
// multiple (layout.hpp). The picture is cut into tiles of a band of cell rows
// each (as high as whole sixel bands; the last as high as the rows left), and
// a sixel picture drawn whole goes a band at a time. After the terminal was
// cleared every tile is sent: its cells' black need not be the picture's.
//
// Sixel is encoded here, straight from the palette indices (sixel_encoder.hpp).
// A refresh sends the cells whose part of the screen changed, in the few
// images over them that cost the terminal least: xterm spends on an image,
// however small, about what it spends on 20,000 pixels of an image's box at
// 100 x 40 cells, twice that at 200 x 75 (it clears a graphic of its largest
// size and one of its window's size for each). So a cell row's changed cells
// go in one box, and the changed rows in runs of rows, a box each, wherever
// one box over two runs would cost more (choose_sixel_boxes); with stars all
// over the picture that is mostly one box. Every pixel of the picture in a
// box is set: a terminal may give a new image the whole cells under the
// pixels it sets (mlterm does), so that a pixel left unset would lose what it
// showed; an image ends where its last cell row does, the rest of its last
// sixel band unset. A picture drawn whole (on a cleared terminal, or at a
// new width) goes band by band, so that a refresh holds one band's bytes. The
// terminal output refreshes sixel 40 times a second rather than 60, which
// spares the terminal a third of its decoding (docs/benchmarks.md).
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
    // Tiles are this many cells wide. A sixel band drawn whole runs from its
    // first tile that shows the screen to its last.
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
    // picture, a sixel band of a picture drawn whole, or the sixel images of
    // the changes, all at once); a `send` that answers false ends the
    // refresh. `cleared`: the terminal shows nothing but its cells'
    // background.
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
        // Whether it shows any of the screen's pixels: not a tile of the
        // margin only.
        bool shows_picture = false;
    };

    // The tiles of a band of cell rows, [first_tile, end_tile) of tiles_.
    struct Band {
        std::size_t first_tile = 0;
        std::size_t end_tile = 0;
    };

    void map_source(int width_px);
    // A sixel image's box: cells [column, column + columns) of the cell rows
    // [row, row + rows) of the picture's cells, from 0.
    struct CellBox {
        int column = 0;
        int row = 0;
        int columns = 0;
        int rows = 0;
    };
    // The first and last cell of a cell row that show changed screen pixels;
    // first is -1 when none do.
    struct RowChange {
        int first = -1;
        int last = -1;
    };

    void send_sixel_changes(std::span<const std::uint8_t> indices, bool everything,
                            const std::function<bool(std::string_view)>& send);
    // Each cell row's changed cells, into sixel_rows_.
    void find_sixel_changes(std::span<const std::uint8_t> indices);
    // The boxes over them that cost the terminal least, into sixel_boxes_.
    void choose_sixel_boxes();
    // The sixel image of the box.
    void append_sixel(const CellBox& box, std::span<const std::uint8_t> indices, std::string& out);
    // Its registers, into registers_.
    void paint_registers(const CellBox& box, std::span<const std::uint8_t> indices);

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
    // Sixel: of a refresh, the first and last changed pixel of each screen
    // row (first -1: none), the changed cells of each cell row, and the boxes
    // chosen over them; the least cost of covering the first n changed rows,
    // and where the last box of that cover begins.
    std::vector<RowChange> sixel_screen_rows_;
    std::vector<RowChange> sixel_rows_;
    std::vector<CellBox> sixel_boxes_;
    std::vector<long long> sixel_cover_cost_;
    std::vector<std::size_t> sixel_cover_start_;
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
