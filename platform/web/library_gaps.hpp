// What the C++20 library of the web build's toolchain (emscripten 3.1.6's
// libc++) lacks and the portable code uses, given by the compiler's own
// builtins. Included before every file of the web build (web_page.cmake).
#pragma once

#include <bit>
#include <type_traits>

#if !defined(__cpp_lib_bit_cast)
namespace std {
template <class To, class From>
requires(sizeof(To) == sizeof(From) && is_trivially_copyable_v<To> &&
         is_trivially_copyable_v<From>) constexpr To bit_cast(const From& from) noexcept {
    return __builtin_bit_cast(To, from);
}
}  // namespace std
#endif
