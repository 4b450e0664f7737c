// The icon of stars: the star field's own trails around the centre of the
// screen on a rounded dark square. The build writes it into the package's PNG
// files (packaging/stars_icon.cpp); the window draws it at start as its own
// icon (platform/window/window_identity.hpp), so that no file has to be found
// at run time. The same trails give the same icon at every size.
#pragma once

#include <cstdint>
#include <vector>

namespace stars {

class StarFieldIcon {
  public:
    // Runs the star field over screen memory with a fixed random sequence:
    // a few milliseconds.
    StarFieldIcon();

    // size_px x size_px pixels, row by row, 4 bytes each (red, green, blue,
    // alpha); size_px from 16 to 1024.
    [[nodiscard]] std::vector<std::uint8_t> rgba(int size_px) const;

  private:
    std::vector<float> trails_;
};

}  // namespace stars
