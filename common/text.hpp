// The value types every part of both programs shares: the Text value (a byte
// string with value semantics), the 16-bit Integer and the single-precision Real.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace common {

using Text = std::string;  // joining is +, equality is ==: equal length and bytes
using Integer = std::int16_t;
using Real = float;

// Characters `start` .. `start + length - 1`, counted from 1. A start beyond the
// end gives the empty text; a length running past the end stops at the end.
Text substring(std::string_view text, int start, int length);

// Upper-cases the 26 lower-case ASCII letters and nothing else: bytes from 128 up
// are left as they are, whatever the host's locale says.
Text upper_case(std::string_view text);

// The same rules for one byte, and its reverse.
constexpr char upper_case_byte(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - ('a' - 'A')) : c;
}
constexpr char lower_case_byte(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
}
constexpr bool is_ascii_letter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Whether two texts are equal once both are upper-cased by these rules: DOS
// names and command words are compared with letter case ignored.
bool equal_ignoring_case(std::string_view a, std::string_view b);

// An Integer as a file stores it: two bytes, low byte first.
Integer integer_from_bytes(std::uint8_t low, std::uint8_t high);

// A 16-bit value as the PC prints one: four upper-case hex digits, leading
// zeros kept ("00C0"), added to the end of `out`.
void append_hex4(Text& out, std::uint16_t value);

}  // namespace common
