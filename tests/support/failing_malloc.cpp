// Loaded into a program under test (LD_PRELOAD) in place of the C++ library's
// operator new: a request of FAILING_NEW_FROM_BYTES or more fails with
// std::bad_alloc, as it would on a machine without the memory, so that a test
// can see what the program does when memory cannot be had. Everything else is
// malloc's, as the library's own operator new does it.
#include <cstddef>
#include <cstdlib>
#include <new>

namespace {

std::size_t failing_from() {
    static const std::size_t bytes = [] {
        const char* text = std::getenv("FAILING_NEW_FROM_BYTES");
        return text == nullptr ? static_cast<std::size_t>(-1)
                               : static_cast<std::size_t>(std::strtoull(text, nullptr, 10));
    }();
    return bytes;
}

}  // namespace

void* operator new(std::size_t size) {
    if (size >= failing_from()) {
        throw std::bad_alloc();
    }
    if (void* memory = std::malloc(size == 0 ? 1 : size)) {
        return memory;
    }
    throw std::bad_alloc();
}

void* operator new[](std::size_t size) {
    return operator new(size);
}

void operator delete(void* memory) noexcept {
    std::free(memory);
}

void operator delete[](void* memory) noexcept {
    std::free(memory);
}

void operator delete(void* memory, std::size_t /*size*/) noexcept {
    std::free(memory);
}

void operator delete[](void* memory, std::size_t /*size*/) noexcept {
    std::free(memory);
}
