#include "platform/screen/screenshot.hpp"

#include <fcntl.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/screen/palette.hpp"

namespace platform {

namespace {

constexpr int last_number = 9999;

std::string name_of(int number) {
    std::string digits = std::to_string(number);
    digits.insert(0, 4 - std::min<std::size_t>(4, digits.size()), '0');
    return "stars-" + digits + ".png";
}

// The picture as rows of 8-bit red, green and blue.
std::vector<std::uint8_t> rgb_picture(const ScreenMemory& screen) {
    std::vector<std::uint8_t> indices;
    screen.draw_picture(indices);
    const Palette& palette = default_palette();
    std::vector<std::uint8_t> rgb;
    rgb.reserve(indices.size() * 3);
    for (const std::uint8_t index : indices) {
        const std::uint32_t argb = argb_of(palette[index]);
        rgb.push_back(static_cast<std::uint8_t>(argb >> 16U));
        rgb.push_back(static_cast<std::uint8_t>(argb >> 8U));
        rgb.push_back(static_cast<std::uint8_t>(argb));
    }
    return rgb;
}

// libpng reports errors by longjmp; nothing with a destructor lives between
// setjmp and the calls that may jump.
bool encode(std::FILE* file, const std::vector<std::uint8_t>& rgb, int width_px, int height_px) {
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
        rows[static_cast<std::size_t>(y)] = &rgb[static_cast<std::size_t>(y) * width_px * 3];
    }
    // NOLINTNEXTLINE(cert-err52-cpp): libpng's error handling is setjmp/longjmp
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width_px), static_cast<png_uint_32>(height_px),
                 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_rows(png, const_cast<png_bytepp>(rows.data()),  // NOLINT: libpng's signature
                   static_cast<png_uint_32>(height_px));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

ScreenshotResult write_screenshot(const ScreenMemory& screen, const std::string& directory) {
    const std::string prefix = directory.empty() ? std::string() : directory + "/";
    for (int number = 1; number <= last_number; ++number) {
        const std::string name = name_of(number);
        const std::string path = prefix + name;
        const int fd =
            ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno == EEXIST) {
            continue;
        }
        if (fd < 0) {
            return ScreenshotFailed{name + ": " + std::strerror(errno)};
        }
        std::FILE* file = ::fdopen(fd, "wb");
        if (file == nullptr) {
            const int error = errno;
            ::close(fd);
            ::unlink(path.c_str());
            return ScreenshotFailed{name + ": " + std::strerror(error)};
        }
        const bool encoded =
            encode(file, rgb_picture(screen), screen.picture_width_px(), ScreenMemory::height_px);
        const bool flushed = std::fflush(file) == 0;
        const int error = errno;
        const bool closed = std::fclose(file) == 0;
        if (!encoded || !flushed || !closed) {
            // A cut file is worse than none.
            ::unlink(path.c_str());
            return ScreenshotFailed{
                name + ": " + (encoded ? std::strerror(error) : "the picture was not encoded")};
        }
        return ScreenshotWritten{name};
    }
    return ScreenshotFailed{"stars-0001.png to " + name_of(last_number) + " all exist"};
}

}  // namespace platform
