#include "platform/png/png_library.hpp"

#include "platform/runtime/shared_library.hpp"

namespace platform {

namespace {

// The library of the header the encoder is compiled with, so of its ABI.
static_assert(PNG_LIBPNG_VER_DLLNUM == 16 && PNG_LIBPNG_VER_SONUM == 16);
constexpr const char* png_soname = "libpng16.so.16";

}  // namespace

const PngWriting* png_writing(std::string& why_not) {
    return functions_of_library<PngWriting>(
        png_soname,
        [](const SharedLibrary& library, PngWriting& f, std::string& why) {
            return library.take("png_create_write_struct", f.create_write_struct, why) &&
                   library.take("png_create_info_struct", f.create_info_struct, why) &&
                   library.take("png_destroy_write_struct", f.destroy_write_struct, why) &&
                   library.take("png_set_longjmp_fn", f.set_longjmp_fn, why) &&
                   library.take("png_longjmp", f.longjmp, why) &&
                   library.take("png_error", f.error, why) &&
                   library.take("png_get_io_ptr", f.get_io_ptr, why) &&
                   library.take("png_set_write_fn", f.set_write_fn, why) &&
                   library.take("png_set_IHDR", f.set_IHDR, why) &&
                   library.take("png_write_info", f.write_info, why) &&
                   library.take("png_write_rows", f.write_rows, why) &&
                   library.take("png_write_end", f.write_end, why);
        },
        why_not);
}

}  // namespace platform
