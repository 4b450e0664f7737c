// Loaded into a program under test (LD_PRELOAD) in place of the C library's
// malloc: a request of FAILING_MALLOC_FROM_BYTES or more fails, as it would on
// a machine without the memory, so that a test can see what the program does
// when memory cannot be had (its operator new, linked in or shared, then
// throws std::bad_alloc). Everything else is the C library's own malloc.
#include <cstddef>
#include <cstdlib>

extern "C" void* __libc_malloc(std::size_t size);  // NOLINT(bugprone-reserved-identifier)

namespace {

std::size_t failing_from() {
    // Read once, by the C library's getenv, which allocates nothing.
    static const std::size_t bytes = [] {
        const char* text = std::getenv("FAILING_MALLOC_FROM_BYTES");
        return text == nullptr ? static_cast<std::size_t>(-1)
                               : static_cast<std::size_t>(std::strtoull(text, nullptr, 10));
    }();
    return bytes;
}

}  // namespace

extern "C" void* malloc(
    std::size_t size) {  // NOLINT(readability-inconsistent-declaration-parameter-name)
    if (size >= failing_from()) {
        return nullptr;
    }
    return __libc_malloc(size);
}
