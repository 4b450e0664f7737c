// libpng's functions that write a PNG file, from the library that its header
// names (libpng16.so.16), opened the first time they are asked for: only a
// screenshot or the icon's build needs them, so that the window does not map
// libpng (nor the zlib under it) at every start (docs/benchmarks.md).
#pragma once

#include <png.h>

#include <string>

namespace platform {

struct PngWriting {
    decltype(&::png_create_write_struct) create_write_struct = nullptr;
    decltype(&::png_create_info_struct) create_info_struct = nullptr;
    decltype(&::png_destroy_write_struct) destroy_write_struct = nullptr;
    // What the header's png_jmpbuf() calls.
    decltype(&::png_set_longjmp_fn) set_longjmp_fn = nullptr;
    decltype(&::png_longjmp) longjmp = nullptr;
    decltype(&::png_error) error = nullptr;
    decltype(&::png_get_io_ptr) get_io_ptr = nullptr;
    decltype(&::png_set_write_fn) set_write_fn = nullptr;
    decltype(&::png_set_IHDR) set_IHDR = nullptr;
    decltype(&::png_write_info) write_info = nullptr;
    decltype(&::png_write_rows) write_rows = nullptr;
    decltype(&::png_write_end) write_end = nullptr;
};

// The functions, opened on the first call. Nothing, with the reason (which
// names the library) in `why_not`, when they cannot be had: on that call and
// on every later one.
const PngWriting* png_writing(std::string& why_not);

}  // namespace platform
