// A picture written as an 8-bit PNG with libpng, for the screenshot key and
// the icon drawn at build time. libpng is opened at the first picture
// (png_library.hpp).
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace platform {

enum class PngPixels { rgb, rgba };

// The bytes of the PNG file of `pixels` (rows of width_px pixels, 3 or 4
// bytes each). Nothing when libpng cannot be opened, with the reason in
// `why_not`, or when it reports an error (it has no memory), with `why_not`
// left as it was. libpng says nothing on standard error: the caller tells
// what failed.
std::optional<std::string> png_file_bytes(const std::vector<std::uint8_t>& pixels, int width_px,
                                          int height_px, PngPixels kind, std::string& why_not);

// The same bytes written into `file`. False when they could not be made or
// written, with the reason in `why_not` where png_file_bytes gives one; the
// file may then hold a part.
bool encode_png(std::FILE* file, const std::vector<std::uint8_t>& pixels, int width_px,
                int height_px, PngPixels kind, std::string& why_not);

}  // namespace platform
