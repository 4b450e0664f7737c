// zlib's deflate, which compresses the terminal's kitty images, from
// libz.so.1, opened the first time it is asked for: the window and the other
// ways of drawing in a terminal never map it (docs/benchmarks.md).
#pragma once

// zlib's input as const, which it only reads.
#ifndef ZLIB_CONST
#define ZLIB_CONST
#endif
#include <zlib.h>

#include <string>

namespace platform {

struct ZlibDeflate {
    // deflateInit2, which the header makes a macro over deflateInit2_ with
    // the header's version and stream size.
    int init2(z_stream_s* stream, int level, int method, int window_bits, int memory_level,
              int strategy) const {
        return init2_versioned(stream, level, method, window_bits, memory_level, strategy,
                               ZLIB_VERSION, static_cast<int>(sizeof(z_stream)));
    }

    decltype(&::deflateInit2_) init2_versioned = nullptr;
    decltype(&::deflateReset) reset = nullptr;
    decltype(&::deflateBound) bound = nullptr;
    decltype(&::deflate) deflate = nullptr;
    decltype(&::deflateEnd) end = nullptr;
};

// The functions, opened on the first call. Nothing, with the reason (which
// names the library) in `why_not`, when they cannot be had: on that call and
// on every later one.
const ZlibDeflate* zlib_deflate(std::string& why_not);

}  // namespace platform
