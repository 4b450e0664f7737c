#include "platform/terminal/pixel_picture.hpp"

#include <algorithm>
#include <cstring>
#include <iterator>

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
    const auto any_shown = [](const std::vector<int>& source, int first, int count) {
        return std::any_of(source.begin() + first, source.begin() + first + count,
                           [](int shown) { return shown >= 0; });
    };
    for (Tile& tile : tiles_) {
        tile.shows_picture = any_shown(source_x_, tile.first_x_px, tile.width_px) &&
                             any_shown(source_y_, tile.first_y_px, tile.height_px);
    }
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

void PixelPicture::paint_registers(const CellBox& box, std::span<const std::uint8_t> indices) {
    const int first_x_px = box.column * layout_.cell_width_px;
    const int first_y_px = box.row * layout_.cell_height_px;
    const auto width = static_cast<std::size_t>(box.columns) * layout_.cell_width_px;
    const int height_px = box.rows * layout_.cell_height_px;
    const auto source_width = static_cast<std::size_t>(mapped_width_px_);
    registers_.resize(width * static_cast<std::size_t>(height_px));
    const int* source_x = &source_x_[static_cast<std::size_t>(first_x_px)];
    int previous_sy = -1;
    for (int y = 0; y < height_px; ++y) {
        std::uint8_t* out = &registers_[static_cast<std::size_t>(y) * width];
        const int sy = source_y_[static_cast<std::size_t>(first_y_px) + y];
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

void PixelPicture::append_sixel(const CellBox& box, std::span<const std::uint8_t> indices,
                                std::string& out) {
    paint_registers(box, indices);
    out += sequence::cursor_to(layout_.top + box.row, layout_.left + box.column);
    const int first_y_px = box.row * layout_.cell_height_px;
    append_sixel_image(registers_, box.columns * layout_.cell_width_px,
                       box.rows * layout_.cell_height_px, area_height_px_ - first_y_px, out);
}

void PixelPicture::find_sixel_changes(std::span<const std::uint8_t> indices) {
    const auto width = static_cast<std::size_t>(mapped_width_px_);
    sixel_screen_rows_.assign(static_cast<std::size_t>(pc::ScreenMemory::height_px), {});
    for (std::size_t y = 0; y < sixel_screen_rows_.size(); ++y) {
        const std::uint8_t* now = &indices[y * width];
        const std::uint8_t* before = &previous_[y * width];
        const auto first = std::mismatch(now, now + width, before).first;
        if (first != now + width) {
            const auto after_last =
                std::mismatch(std::reverse_iterator(now + width), std::reverse_iterator(first),
                              std::reverse_iterator(before + width))
                    .first.base();
            sixel_screen_rows_[y] = {static_cast<int>(first - now),
                                     static_cast<int>(after_last - now) - 1};
        }
    }
    // The picture's columns show the screen's from left to right: those that
    // show the changed ones are found by search.
    const auto picture_x =
        std::span(source_x_).subspan(static_cast<std::size_t>(layout_.offset_x_px),
                                     static_cast<std::size_t>(layout_.picture_width_px()));
    const int cell_height = layout_.cell_height_px;
    sixel_rows_.assign(static_cast<std::size_t>(layout_.rows), {});
    for (int row = 0; row < layout_.rows; ++row) {
        RowChange screen;
        for (int y = row * cell_height; y < std::min((row + 1) * cell_height, area_height_px_);
             ++y) {
            const int sy = source_y_[static_cast<std::size_t>(y)];
            const RowChange changed = sy < 0 ? RowChange{} : sixel_screen_rows_[sy];
            if (changed.first >= 0) {
                screen.first =
                    screen.first < 0 ? changed.first : std::min(screen.first, changed.first);
                screen.last = std::max(screen.last, changed.last);
            }
        }
        if (screen.first < 0) {
            continue;
        }
        const auto first_x = std::lower_bound(picture_x.begin(), picture_x.end(), screen.first);
        const auto end_x = std::upper_bound(first_x, picture_x.end(), screen.last);
        if (first_x == end_x) {
            continue;  // screen columns that no pixel of the picture shows
        }
        sixel_rows_[static_cast<std::size_t>(row)] = {
            static_cast<int>(layout_.offset_x_px + (first_x - picture_x.begin())) /
                layout_.cell_width_px,
            static_cast<int>(layout_.offset_x_px + (end_x - picture_x.begin()) - 1) /
                layout_.cell_width_px};
    }
}

void PixelPicture::choose_sixel_boxes() {
    // What an image costs the terminal, counted in the pixels of a box that
    // cost as much: for each image xterm clears a graphic of its largest size
    // (2 MB) and 6 bytes for every pixel of its window, some 50 us at 100 x 40
    // cells and 100 us at 200 x 75, where a pixel of a box costs 2.5 ns; the
    // picture's cells stand for the window. A gap in a cell row costs less,
    // so a row's changes are one run; the runs of consecutive changed rows
    // that one box each covers at the least cost are found row by row, the
    // cheapest cover of the rows above each kept.
    const long long image_cost_px =
        16'000 + static_cast<long long>(area_width_px_) * area_height_px_ / 30;
    std::vector<std::size_t> changed;  // the cell rows with changes
    for (std::size_t row = 0; row < sixel_rows_.size(); ++row) {
        if (sixel_rows_[row].first >= 0) {
            changed.push_back(row);
        }
    }
    const long long cell_px =
        static_cast<long long>(layout_.cell_width_px) * layout_.cell_height_px;
    sixel_cover_cost_.assign(changed.size() + 1, 0);
    sixel_cover_start_.assign(changed.size() + 1, 0);
    for (std::size_t end = 1; end <= changed.size(); ++end) {
        int first = sixel_rows_[changed[end - 1]].first;
        int last = sixel_rows_[changed[end - 1]].last;
        sixel_cover_cost_[end] = -1;
        for (std::size_t start = end; start-- > 0;) {
            first = std::min(first, sixel_rows_[changed[start]].first);
            last = std::max(last, sixel_rows_[changed[start]].last);
            const long long rows = static_cast<long long>(changed[end - 1] - changed[start]) + 1;
            const long long cost =
                sixel_cover_cost_[start] + image_cost_px + (last - first + 1) * rows * cell_px;
            if (sixel_cover_cost_[end] < 0 || cost < sixel_cover_cost_[end]) {
                sixel_cover_cost_[end] = cost;
                sixel_cover_start_[end] = start;
            }
        }
    }
    sixel_boxes_.clear();
    for (std::size_t end = changed.size(); end > 0; end = sixel_cover_start_[end]) {
        const std::size_t start = sixel_cover_start_[end];
        CellBox box{.column = sixel_rows_[changed[start]].first,
                    .row = static_cast<int>(changed[start]),
                    .columns = 0,
                    .rows = static_cast<int>(changed[end - 1] - changed[start]) + 1};
        int last = sixel_rows_[changed[start]].last;
        for (std::size_t i = start; i < end; ++i) {
            box.column = std::min(box.column, sixel_rows_[changed[i]].first);
            last = std::max(last, sixel_rows_[changed[i]].last);
        }
        box.columns = last - box.column + 1;
        sixel_boxes_.push_back(box);
    }
    std::reverse(sixel_boxes_.begin(), sixel_boxes_.end());  // from the top down
}

void PixelPicture::send_sixel_changes(std::span<const std::uint8_t> indices, bool everything,
                                      const std::function<bool(std::string_view)>& send) {
    std::string bytes;
    if (everything) {
        // Drawn whole, a band at a time: a refresh holds one band's bytes.
        for (const Band& band : bands_) {
            std::size_t first = band.end_tile;
            std::size_t last = band.end_tile;
            for (std::size_t i = band.first_tile; i < band.end_tile; ++i) {
                if (tiles_[i].shows_picture) {
                    first = std::min(first, i);
                    last = i;
                }
            }
            if (first == band.end_tile) {
                continue;
            }
            const Tile& left = tiles_[first];
            const Tile& right = tiles_[last];
            bytes.clear();
            append_sixel({.column = left.column,
                          .row = left.row,
                          .columns = right.column + right.columns - left.column,
                          .rows = left.rows},
                         indices, bytes);
            if (!send(bytes)) {
                return;  // the terminal was given back: it is drawn anew when taken again
            }
        }
        return;
    }
    find_sixel_changes(indices);
    choose_sixel_boxes();
    for (const CellBox& box : sixel_boxes_) {
        append_sixel(box, indices, bytes);
    }
    if (!bytes.empty()) {
        (void)send(bytes);  // when it fails the terminal is drawn anew when taken again
    }
}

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
