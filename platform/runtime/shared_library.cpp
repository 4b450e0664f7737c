#include "platform/runtime/shared_library.hpp"

#include <dlfcn.h>

namespace platform {

namespace {

// dlerror's text, which names the file or the symbol; taking it also clears it.
std::string loader_reason(const std::string& fallback) {
    const char* reason = ::dlerror();
    return reason == nullptr ? fallback : std::string(reason);
}

}  // namespace

std::optional<SharedLibrary> SharedLibrary::open(const std::string& soname, std::string& why_not) {
    // Every function bound now, so that a library without one fails here, not
    // at its first call; its names kept out of the program's own.
    void* handle = ::dlopen(soname.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        why_not = loader_reason(soname + ": cannot be opened");
        return std::nullopt;
    }
    return SharedLibrary(handle);
}

void* SharedLibrary::address_of(const char* name, std::string& why_not) const {
    (void)::dlerror();
    void* address = ::dlsym(handle_, name);
    if (address == nullptr) {
        why_not = loader_reason(std::string(name) + ": not in the library");
    }
    return address;
}

}  // namespace platform
