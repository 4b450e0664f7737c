// The shape of DOS file names and paths as programs write them: a base of at
// most 8 characters and an extension of at most 3, components parted by "\" or
// "/", and in front an optional drive letter and ":". Pure.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "common/text.hpp"

namespace common {

inline constexpr std::size_t dos_base_limit = 8;
inline constexpr std::size_t dos_extension_limit = 3;

// True for the characters that part the components of a DOS path.
constexpr bool is_dos_separator(char c) {
    return c == '\\' || c == '/';
}

// The drive, upper case, of a path that begins with a letter and ":" ("c:x" is
// 'C'); nothing for any other path.
constexpr std::optional<char> drive_prefix(std::string_view path) {
    if (path.size() >= 2 && is_ascii_letter(path[0]) && path[1] == ':') {
        return upper_case_byte(path[0]);
    }
    return std::nullopt;
}

}  // namespace common
