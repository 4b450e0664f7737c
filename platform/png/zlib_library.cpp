#include "platform/png/zlib_library.hpp"

#include "platform/runtime/shared_library.hpp"

namespace platform {

namespace {

// zlib's soname, the same since its version 1.0.
constexpr const char* zlib_soname = "libz.so.1";

}  // namespace

const ZlibDeflate* zlib_deflate(std::string& why_not) {
    return functions_of_library<ZlibDeflate>(
        zlib_soname,
        [](const SharedLibrary& library, ZlibDeflate& f, std::string& why) {
            return library.take("deflateInit2_", f.init2_versioned, why) &&
                   library.take("deflateReset", f.reset, why) &&
                   library.take("deflateBound", f.bound, why) &&
                   library.take("deflate", f.deflate, why) &&
                   library.take("deflateEnd", f.end, why);
        },
        why_not);
}

}  // namespace platform
