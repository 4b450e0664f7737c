#include "common/text.hpp"

#include <algorithm>

namespace common {

Text substring(std::string_view text, int start, int length) {
    if (start < 1 || length <= 0 || static_cast<std::size_t>(start) > text.size()) {
        return {};
    }
    const auto first = static_cast<std::size_t>(start - 1);
    const auto count = std::min(static_cast<std::size_t>(length), text.size() - first);
    return Text(text.substr(first, count));
}

Text upper_case(std::string_view text) {
    Text result(text);
    for (char& c : result) {
        c = upper_case_byte(c);
    }
    return result;
}

bool equal_ignoring_case(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return upper_case_byte(x) == upper_case_byte(y); });
}

Integer integer_from_bytes(std::uint8_t low, std::uint8_t high) {
    const auto word = static_cast<std::uint16_t>(low | (high << 8));
    return static_cast<Integer>(word);  // two's complement, as C++20 defines it
}

void append_hex4(Text& out, std::uint16_t value) {
    constexpr std::string_view digits = "0123456789ABCDEF";
    for (int shift = 12; shift >= 0; shift -= 4) {
        out += digits[(value >> shift) & 0xFU];
    }
}

}  // namespace common
