#include "platform/png/png_library.hpp"

#include <optional>

#include "platform/runtime/shared_library.hpp"

namespace platform {

namespace {

// The library of the header the encoder is compiled with, so of its ABI.
static_assert(PNG_LIBPNG_VER_DLLNUM == 16 && PNG_LIBPNG_VER_SONUM == 16);
constexpr const char* png_soname = "libpng16.so.16";

struct Loaded {
    PngWriting functions;
    bool complete = false;
    std::string why_not;
};

Loaded load() {
    Loaded loaded;
    const std::optional<SharedLibrary> library = SharedLibrary::open(png_soname, loaded.why_not);
    if (!library) {
        return loaded;
    }
    PngWriting& f = loaded.functions;
    std::string& why_not = loaded.why_not;
    loaded.complete = library->take("png_create_write_struct", f.create_write_struct, why_not) &&
                      library->take("png_create_info_struct", f.create_info_struct, why_not) &&
                      library->take("png_destroy_write_struct", f.destroy_write_struct, why_not) &&
                      library->take("png_set_longjmp_fn", f.set_longjmp_fn, why_not) &&
                      library->take("png_longjmp", f.longjmp, why_not) &&
                      library->take("png_error", f.error, why_not) &&
                      library->take("png_get_io_ptr", f.get_io_ptr, why_not) &&
                      library->take("png_set_write_fn", f.set_write_fn, why_not) &&
                      library->take("png_set_IHDR", f.set_IHDR, why_not) &&
                      library->take("png_write_info", f.write_info, why_not) &&
                      library->take("png_write_rows", f.write_rows, why_not) &&
                      library->take("png_write_end", f.write_end, why_not);
    return loaded;
}

}  // namespace

const PngWriting* png_writing(std::string& why_not) {
    static const Loaded loaded = load();
    if (!loaded.complete) {
        why_not = loaded.why_not;
        return nullptr;
    }
    return &loaded.functions;
}

}  // namespace platform
