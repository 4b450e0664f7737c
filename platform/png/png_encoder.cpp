#include "platform/png/png_encoder.hpp"

#include <png.h>

#include <csetjmp>

namespace platform {

// libpng reports errors by longjmp; nothing with a destructor lives between
// setjmp and the calls that may jump.
bool encode_png(std::FILE* file, const std::vector<std::uint8_t>& pixels, int width_px,
                int height_px, PngPixels kind) {
    const std::size_t bytes_per_pixel = kind == PngPixels::rgba ? 4 : 3;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr) {
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    std::vector<png_const_bytep> rows(static_cast<std::size_t>(height_px));
    for (int y = 0; y < height_px; ++y) {
        rows[static_cast<std::size_t>(y)] =
            &pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_px) *
                    bytes_per_pixel];
    }
    // NOLINTNEXTLINE(cert-err52-cpp): libpng's error handling is setjmp/longjmp
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width_px), static_cast<png_uint_32>(height_px),
                 8, kind == PngPixels::rgba ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_rows(png, const_cast<png_bytepp>(rows.data()),  // NOLINT: libpng's signature
                   static_cast<png_uint_32>(height_px));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace platform
