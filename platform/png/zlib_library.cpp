#include "platform/png/zlib_library.hpp"

#include <optional>

#include "platform/runtime/shared_library.hpp"

namespace platform {

namespace {

// zlib's soname, the same since its version 1.0.
constexpr const char* zlib_soname = "libz.so.1";

struct Loaded {
    ZlibDeflate functions;
    bool complete = false;
    std::string why_not;
};

Loaded load() {
    Loaded loaded;
    const std::optional<SharedLibrary> library = SharedLibrary::open(zlib_soname, loaded.why_not);
    if (!library) {
        return loaded;
    }
    ZlibDeflate& f = loaded.functions;
    std::string& why_not = loaded.why_not;
    loaded.complete = library->take("deflateInit2_", f.init2_versioned, why_not) &&
                      library->take("deflateReset", f.reset, why_not) &&
                      library->take("deflateBound", f.bound, why_not) &&
                      library->take("deflate", f.deflate, why_not) &&
                      library->take("deflateEnd", f.end, why_not);
    return loaded;
}

}  // namespace

const ZlibDeflate* zlib_deflate(std::string& why_not) {
    static const Loaded loaded = load();
    if (!loaded.complete) {
        why_not = loaded.why_not;
        return nullptr;
    }
    return &loaded.functions;
}

}  // namespace platform
