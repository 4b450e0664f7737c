#include "platform/terminal/pixel_picture.hpp"

#include <algorithm>
#include <cstring>

#include "common/pc/palette.hpp"
#include "common/pc/screen_memory.hpp"
#include "platform/terminal/escape_sequences.hpp"
#include "platform/terminal/kitty_encoder.hpp"
#include "platform/terminal/sixel_encoder.hpp"

namespace platform {

namespace {

// The margin around the picture inside its cells: a kitty image leaves the
// cells' own background there.
constexpr std::uint32_t transparent = 0;

std::uint32_t rgba_word(pc::Colour colour) {
    std::uint32_t word = 0;
    const std::array<std::uint8_t, 4> bytes{colour.red, colour.green, colour.blue, 0xFF};
    std::memcpy(&word, bytes.data(), sizeof word);
    return word;
}

}  // namespace

PixelPicture::PixelPicture(const PixelLayout& layout, PixelProtocol protocol)
    : layout_(layout), protocol_(protocol) {
    area_width_px_ = layout.columns * layout.cell_width_px;
    area_height_px_ = layout.rows * layout.cell_height_px;
    for (int row = 0; row < layout.rows; row += layout.band_rows) {
        bands_.push_back({tiles_.size(), tiles_.size()});
        for (int column = 0; column < layout.columns; column += tile_columns) {
            Tile tile;
            tile.column = column;
            tile.row = row;
            tile.columns = std::min(tile_columns, layout.columns - column);
            tile.rows = std::min(layout.band_rows, layout.rows - row);
            tile.first_x_px = column * layout.cell_width_px;
            tile.first_y_px = row * layout.cell_height_px;
            tile.width_px = tile.columns * layout.cell_width_px;
            tile.height_px = tile.rows * layout.cell_height_px;
            if (protocol == PixelProtocol::sixel) {
                tile.height_px -= tile.height_px % sixel_band_px;  // what the layout keeps free
            }
            tiles_.push_back(tile);
        }
        bands_.back().end_tile = tiles_.size();
    }
    if (protocol == PixelProtocol::sixel) {
        for (std::size_t index = 0; index < registers_of_.size(); ++index) {
            registers_of_[index] = sixel_register_of(static_cast<std::uint8_t>(index));
        }
    } else {
        for (const pc::Colour colour : pc::palette_colours()) {
            colours_.push_back(rgba_word(colour));
        }
        kitty_ = std::make_unique<KittyEncoder>();
    }
}

PixelPicture::~PixelPicture() = default;

void PixelPicture::map_source(int width_px) {
    mapped_width_px_ = width_px;
    const int picture_width = layout_.picture_width_px();
    const int picture_height = layout_.picture_height_px();
    source_x_.assign(static_cast<std::size_t>(area_width_px_), -1);
    source_y_.assign(static_cast<std::size_t>(area_height_px_), -1);
    for (int x = 0; x < picture_width; ++x) {
        source_x_[static_cast<std::size_t>(layout_.offset_x_px) + x] =
            static_cast<int>(static_cast<long long>(x) * width_px / picture_width);
    }
    for (int y = 0; y < picture_height; ++y) {
        source_y_[static_cast<std::size_t>(layout_.offset_y_px) + y] = static_cast<int>(
            static_cast<long long>(y) * pc::ScreenMemory::height_px / picture_height);
    }
    for (Tile& tile : tiles_) {
        tile.source_first_x = tile.source_last_x = -1;
        tile.source_first_y = tile.source_last_y = -1;
        for (int x = tile.first_x_px; x < tile.first_x_px + tile.width_px; ++x) {
            const int sx = source_x_[static_cast<std::size_t>(x)];
            if (sx >= 0) {
                tile.source_first_x = tile.source_first_x < 0 ? sx : tile.source_first_x;
                tile.source_last_x = sx;
            }
        }
        for (int y = tile.first_y_px; y < tile.first_y_px + tile.height_px; ++y) {
            const int sy = source_y_[static_cast<std::size_t>(y)];
            if (sy >= 0) {
                tile.source_first_y = tile.source_first_y < 0 ? sy : tile.source_first_y;
                tile.source_last_y = sy;
            }
        }
        if (tile.source_first_y < 0) {
            tile.source_first_x = -1;
        }
    }
}

bool PixelPicture::source_changed(const Tile& tile, std::span<const std::uint8_t> indices) const {
    if (tile.source_first_x < 0) {
        return false;
    }
    const auto width = static_cast<std::size_t>(mapped_width_px_);
    const std::size_t length =
        static_cast<std::size_t>(tile.source_last_x) - tile.source_first_x + 1;
    for (int y = tile.source_first_y; y <= tile.source_last_y; ++y) {
        const std::size_t at = static_cast<std::size_t>(y) * width + tile.source_first_x;
        if (std::memcmp(&indices[at], &previous_[at], length) != 0) {
            return true;
        }
    }
    return false;
}

void PixelPicture::paint(std::span<const std::uint8_t> indices) {
    std::array<bool, 256> used{};
    for (const std::uint8_t index : indices) {
        used[index] = true;
    }
    image_colours_.clear();
    if (area_width_px_ != layout_.picture_width_px() ||
        area_height_px_ != layout_.picture_height_px()) {
        image_colours_.push_back(transparent);  // entry 0, as the margin's pixels are painted
    }
    for (std::size_t index = 0; index < used.size(); ++index) {
        if (used[index]) {
            entry_of_[index] = static_cast<std::uint8_t>(image_colours_.size());
            image_colours_.push_back(colours_[index]);
        }
    }
    if (image_colours_.size() > KittyEncoder::max_colours) {
        image_colours_.clear();  // all 256 and a margin: RGBA
    }
    const std::size_t pixel_bytes = image_colours_.empty() ? 4 : 1;
    const std::size_t row_bytes = static_cast<std::size_t>(area_width_px_) * pixel_bytes;
    const auto source_width = static_cast<std::size_t>(mapped_width_px_);
    pixels_.resize(row_bytes * static_cast<std::size_t>(area_height_px_));
    int previous_sy = -1;
    for (int y = 0; y < area_height_px_; ++y) {
        std::uint8_t* out = &pixels_[static_cast<std::size_t>(y) * row_bytes];
        const int sy = source_y_[static_cast<std::size_t>(y)];
        if (sy < 0) {
            std::fill_n(out, row_bytes, 0);  // transparent, as entry 0 or in RGBA
        } else if (sy == previous_sy) {
            std::copy_n(out - row_bytes, row_bytes, out);  // the screen's row shown again
        } else {
            const std::uint8_t* row = &indices[static_cast<std::size_t>(sy) * source_width];
            for (std::size_t x = 0; x < static_cast<std::size_t>(area_width_px_); ++x) {
                const int sx = source_x_[x];
                if (pixel_bytes == 1) {
                    out[x] = sx < 0 ? 0 : entry_of_[row[sx]];
                } else {
                    const std::uint32_t colour = sx < 0 ? transparent : colours_[row[sx]];
                    std::memcpy(&out[x * 4], &colour, sizeof colour);
                }
            }
        }
        previous_sy = sy;
    }
}

void PixelPicture::encode(std::string& out) {
    out += sequence::cursor_to(layout_.top, layout_.left);
    const KittyImage image{.number = 1,
                           .width_px = area_width_px_,
                           .height_px = area_height_px_,
                           .columns = layout_.columns,
                           .rows = layout_.rows};
    kitty_->append(image, {.bytes = pixels_, .colours = image_colours_}, out);
}

void PixelPicture::paint_registers(const Tile& first, const Tile& last,
                                   std::span<const std::uint8_t> indices) {
    const int width_px = last.first_x_px + last.width_px - first.first_x_px;
    const int height_px = last.first_y_px + last.height_px - first.first_y_px;
    const auto width = static_cast<std::size_t>(width_px);
    const auto source_width = static_cast<std::size_t>(mapped_width_px_);
    registers_.resize(width * static_cast<std::size_t>(height_px));
    const int* source_x = &source_x_[static_cast<std::size_t>(first.first_x_px)];
    int previous_sy = -1;
    for (int y = 0; y < height_px; ++y) {
        std::uint8_t* out = &registers_[static_cast<std::size_t>(y) * width];
        const int sy = source_y_[static_cast<std::size_t>(first.first_y_px) + y];
        if (sy < 0) {
            std::fill_n(out, width, sixel_unset);
        } else if (sy == previous_sy) {
            std::copy_n(out - width, width, out);  // the screen's row shown again
        } else {
            const std::uint8_t* row = &indices[static_cast<std::size_t>(sy) * source_width];
            for (std::size_t x = 0; x < width; ++x) {
                const int sx = source_x[x];
                out[x] = sx < 0 ? sixel_unset : registers_of_[row[sx]];
            }
        }
        previous_sy = sy;
    }
}

void PixelPicture::append_sixel(const Tile& first, const Tile& last,
                                std::span<const std::uint8_t> indices, std::string& out) {
    paint_registers(first, last, indices);
    out += sequence::cursor_to(layout_.top + first.row, layout_.left + first.column);
    append_sixel_image(registers_, last.first_x_px + last.width_px - first.first_x_px,
                       last.first_y_px + last.height_px - first.first_y_px, out);
}

void PixelPicture::send_sixel_changes(std::span<const std::uint8_t> indices, bool everything,
                                      const std::function<bool(std::string_view)>& send) {
    std::string bytes;
    // The corners of the changed tiles, as a band and a tile of the band.
    std::size_t first_band = bands_.size();
    std::size_t last_band = 0;
    std::size_t first_column = tiles_.size();
    std::size_t last_column = 0;
    for (std::size_t b = 0; b < bands_.size(); ++b) {
        const Band& band = bands_[b];
        std::size_t first = band.end_tile;
        std::size_t last = band.end_tile;
        for (std::size_t i = band.first_tile; i < band.end_tile; ++i) {
            const Tile& tile = tiles_[i];
            if (tile.source_first_x >= 0 && (everything || source_changed(tile, indices))) {
                first = std::min(first, i);
                last = i;
            }
        }
        if (first == band.end_tile) {
            continue;
        }
        if (everything) {
            // Drawn whole, a band at a time: a refresh holds one band's bytes.
            bytes.clear();
            append_sixel(tiles_[first], tiles_[last], indices, bytes);
            if (!send(bytes)) {
                return;  // the terminal was given back: it is drawn anew when taken again
            }
            continue;
        }
        first_band = std::min(first_band, b);
        last_band = b;
        first_column = std::min(first_column, first - band.first_tile);
        last_column = std::max(last_column, last - band.first_tile);
    }
    if (first_band < bands_.size()) {
        bytes.clear();
        append_sixel(tiles_[bands_[first_band].first_tile + first_column],
                     tiles_[bands_[last_band].first_tile + last_column], indices, bytes);
        (void)send(bytes);  // when it fails the terminal is drawn anew when taken again
    }
}

// The picture whole, also after a clear: the cleared terminal shows its
// cells' black, which need not be the picture's (konsole's is #232627).
void PixelPicture::send_kitty_changes(std::span<const std::uint8_t> indices, bool everything,
                                      const std::function<bool(std::string_view)>& send) {
    if (!everything && std::ranges::equal(indices, previous_)) {
        return;
    }
    paint(indices);
    kitty_bytes_.clear();
    encode(kitty_bytes_);
    (void)send(kitty_bytes_);  // when it fails the terminal is drawn anew when taken again
}

void PixelPicture::send_changes(std::span<const std::uint8_t> indices, int width_px, bool cleared,
                                const std::function<bool(std::string_view)>& send) {
    const bool everything = cleared || width_px != mapped_width_px_ || previous_.empty();
    if (width_px != mapped_width_px_) {
        map_source(width_px);
    }
    if (protocol_ == PixelProtocol::sixel) {
        send_sixel_changes(indices, everything, send);
    } else {
        send_kitty_changes(indices, everything, send);
    }
    previous_.assign(indices.begin(), indices.end());
}

std::string PixelPicture::changes(std::span<const std::uint8_t> indices, int width_px,
                                  bool cleared) {
    std::string out;
    send_changes(indices, width_px, cleared, [&out](std::string_view bytes) {
        out += bytes;
        return true;
    });
    return out;
}

}  // namespace platform
