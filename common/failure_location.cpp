#include "common/failure_location.hpp"

namespace common {

std::uint16_t source_file_code(std::string_view file_name) {
    const auto slash = file_name.find_last_of('/');
    if (slash != std::string_view::npos) {
        file_name.remove_prefix(slash + 1);
    }
    // 32-bit FNV-1a folded to 16 bits.
    std::uint32_t hash = 2166136261U;
    for (const char c : file_name) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 16777619U;
    }
    return static_cast<std::uint16_t>((hash >> 16) ^ (hash & 0xFFFFU));
}

FailureLocation FailureLocation::here(const char* file, unsigned line) {
    return FailureLocation{source_file_code(file), static_cast<std::uint16_t>(line)};
}

}  // namespace common
