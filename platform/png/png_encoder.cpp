#include "platform/png/png_encoder.hpp"

#include <csetjmp>
#include <cstdlib>
#include <new>

#include "platform/png/png_library.hpp"

namespace platform {

namespace {

// libpng's functions in its callbacks, which it calls only once they were had.
const PngWriting& opened_png() {
    std::string unused;
    return *png_writing(unused);
}

// No exception may pass through libpng: running out of memory is its error.
void append_to_bytes(png_structp png, png_bytep data, png_size_t length) {
    const PngWriting& library = opened_png();
    bool appended = true;
    try {
        static_cast<std::string*>(library.get_io_ptr(png))
            ->append(reinterpret_cast<const char*>(data), length);
    } catch (const std::bad_alloc&) {
        appended = false;
    }
    if (!appended) {
        library.error(png, "out of memory");
    }
}

void no_flush(png_structp /*png*/) {}

// libpng's default handlers print on standard error; an error still ends in
// the jump back to the setjmp below.
[[noreturn]] void silent_error(png_structp png, png_const_charp /*message*/) {
    opened_png().longjmp(png, 1);
    std::abort();  // not reached: png_longjmp jumps, which its pointer's type cannot say
}

void silent_warning(png_structp /*png*/, png_const_charp /*message*/) {}

}  // namespace

// libpng reports errors by longjmp; nothing with a destructor is made between
// setjmp and the calls that may jump.
std::optional<std::string> png_file_bytes(const std::vector<std::uint8_t>& pixels, int width_px,
                                          int height_px, PngPixels kind, std::string& why_not) {
    const PngWriting* opened = png_writing(why_not);
    if (opened == nullptr) {
        return std::nullopt;
    }
    const PngWriting& lib = *opened;
    const std::size_t bytes_per_pixel = kind == PngPixels::rgba ? 4 : 3;
    png_structp png =
        lib.create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, &silent_error, &silent_warning);
    if (png == nullptr) {
        return std::nullopt;
    }
    png_infop info = lib.create_info_struct(png);
    if (info == nullptr) {
        lib.destroy_write_struct(&png, nullptr);
        return std::nullopt;
    }
    std::vector<png_const_bytep> rows(static_cast<std::size_t>(height_px));
    for (int y = 0; y < height_px; ++y) {
        rows[static_cast<std::size_t>(y)] =
            &pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_px) *
                    bytes_per_pixel];
    }
    std::string bytes;
    // What png_jmpbuf(png) is in libpng's header.
    // NOLINTNEXTLINE(cert-err52-cpp): libpng's error handling is setjmp/longjmp
    if (setjmp(*lib.set_longjmp_fn(png, &longjmp, sizeof(std::jmp_buf))) != 0) {
        lib.destroy_write_struct(&png, &info);
        return std::nullopt;
    }
    lib.set_write_fn(png, &bytes, &append_to_bytes, &no_flush);
    lib.set_IHDR(png, info, static_cast<png_uint_32>(width_px), static_cast<png_uint_32>(height_px),
                 8, kind == PngPixels::rgba ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    lib.write_info(png, info);
    lib.write_rows(png, const_cast<png_bytepp>(rows.data()),  // NOLINT: libpng's signature
                   static_cast<png_uint_32>(height_px));
    lib.write_end(png, info);
    lib.destroy_write_struct(&png, &info);
    return bytes;
}

bool encode_png(std::FILE* file, const std::vector<std::uint8_t>& pixels, int width_px,
                int height_px, PngPixels kind, std::string& why_not) {
    const std::optional<std::string> bytes =
        png_file_bytes(pixels, width_px, height_px, kind, why_not);
    return bytes && std::fwrite(bytes->data(), 1, bytes->size(), file) == bytes->size();
}

}  // namespace platform
