// What the paced display hands its output at a refresh: the picture that the
// monitor shows, as palette indices, and what changed in it since the last
// frame. The changes are collected once a refresh, whatever the output; an
// output that has lost what it showed (a resized window, a terminal given back
// and taken again) draws the whole picture from the same indices.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "common/pc/screen_memory.hpp"

namespace pc {

struct ScreenFrame {
    // width_px x ScreenMemory::height_px indices, row by row.
    std::span<const std::uint8_t> indices;
    int width_px = 0;
    // The parts changed since the last frame, none overlapping another.
    std::span<const PictureRect> changes;
    // The whole picture is new (the first frame, a mode set, a scroll): the
    // one change then covers it, and the width may differ from the last.
    bool whole = false;

    [[nodiscard]] PictureRect area() const {
        return PictureRect{0, 0, width_px, ScreenMemory::height_px};
    }
};

// The whole picture of a screen as one frame, for a look at a screen that no
// paced display shows (the tests, the benchmarks).
class WholeFrame {
  public:
    explicit WholeFrame(const ScreenMemory& screen)
        : whole_{0, 0, screen.picture_width_px(), ScreenMemory::height_px} {
        screen.draw_picture(picture_);
    }
    [[nodiscard]] ScreenFrame frame() const {
        return ScreenFrame{picture_, whole_.right, std::span(&whole_, 1), true};
    }

  private:
    std::vector<std::uint8_t> picture_;
    PictureRect whole_;
};

}  // namespace pc
