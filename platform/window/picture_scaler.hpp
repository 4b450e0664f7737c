// How the screen's picture is laid out and scaled into a window: the largest
// centred 4:3 area, and even pixels in it. Each picture pixel covers the same
// share of the area; a window pixel that straddles two picture pixels mixes
// them by the share it has of each, so only that one row or column is soft
// ("sharp bilinear"). Only the part of the picture that changed is scaled.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "common/pc/screen_memory.hpp"

namespace platform {

// The largest centred 4:3 rectangle of a `width` x `height` window; the rest
// are black bars.
pc::PictureRect picture_area(int width, int height);

// One axis of the scale: `pixels` of the picture onto `area_px` of the window.
class AxisScale {
  public:
    // What a window position shows: `pixel`, and when `weight` is below 256,
    // pixel + 1 for the rest (weight out of 256 is pixel's share).
    struct Step {
        int pixel = 0;
        int weight = 256;
    };

    AxisScale() = default;
    AxisScale(int pixels, int area_px);

    [[nodiscard]] int area_px() const { return static_cast<int>(steps_.size()); }
    [[nodiscard]] Step step(int position) const {
        return steps_[static_cast<std::size_t>(position)];
    }
    // The window positions [first, last) that show any of pixels [from, to).
    [[nodiscard]] std::pair<int, int> positions_of(int from, int to) const;

  private:
    std::vector<Step> steps_;
};

// A 32-bit window pixel of 8-bit channels in any order: `weight`/256 of `a`,
// the rest of `b`, each channel on its own.
constexpr std::uint32_t mix(std::uint32_t a, std::uint32_t b, unsigned weight) {
    const unsigned rest = 256U - weight;
    const std::uint32_t odd =
        (((a & 0x00FF00FFU) * weight + (b & 0x00FF00FFU) * rest) >> 8U) & 0x00FF00FFU;
    const std::uint32_t even =
        (((a >> 8U) & 0x00FF00FFU) * weight + ((b >> 8U) & 0x00FF00FFU) * rest) & 0xFF00FF00U;
    return odd | even;
}

class PictureScaler {
  public:
    // A `width` x `height` picture into an area of `area_width` x `area_height`.
    void set_geometry(int width, int height, int area_width, int area_height);
    [[nodiscard]] int area_width() const { return columns_.area_px(); }
    [[nodiscard]] int area_height() const { return rows_.area_px(); }

    // Scales `part` of the picture (`indices`: palette indices row by row;
    // `colours`: each palette entry as a window pixel) into `area`, the
    // area's top left pixel of a buffer `pitch` pixels wide. Gives the part of
    // the area written: every window pixel that shows any of `part`.
    pc::PictureRect scale(std::span<const std::uint8_t> indices,
                          std::span<const std::uint32_t> colours, const pc::PictureRect& part,
                          std::uint32_t* area, std::ptrdiff_t pitch);

  private:
    const std::uint32_t* scaled_row(int row, std::span<const std::uint8_t> indices,
                                    std::span<const std::uint32_t> colours, int first, int last);

    int width_ = 0;
    AxisScale columns_;
    AxisScale rows_;
    // Two picture rows scaled across, the ones a mixed window row needs.
    std::vector<std::uint32_t> lines_[2];
    int line_rows_[2] = {-1, -1};
};

}  // namespace platform
