// A picture written as an 8-bit PNG with libpng, for the screenshot key and
// the icon drawn at build time.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

namespace platform {

enum class PngPixels { rgb, rgba };

// Writes `pixels` (rows of width_px pixels, 3 or 4 bytes each) into `file`.
// False when libpng reports an error; the file may then hold a part.
bool encode_png(std::FILE* file, const std::vector<std::uint8_t>& pixels, int width_px,
                int height_px, PngPixels kind);

}  // namespace platform
