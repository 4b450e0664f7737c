#include "common/printable.hpp"

#include <cstdint>

namespace common {

namespace {

constexpr bool is_continuation(std::uint8_t byte) {
    return byte >= 0x80 && byte <= 0xBF;
}

// The length of the well-formed UTF-8 sequence at the start of `text`, 0 when
// none starts there. The bounds of the second byte rule out overlong forms,
// surrogates and code points beyond U+10FFFF, which a lenient decoder might
// still take for a control.
std::size_t utf8_sequence_length(std::string_view text) {
    const auto byte = [&text](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    const std::uint8_t lead = byte(0);
    std::size_t length = 0;
    std::uint8_t second_low = 0x80;
    std::uint8_t second_high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        second_low = lead == 0xE0 ? 0xA0 : 0x80;
        second_high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        second_low = lead == 0xF0 ? 0x90 : 0x80;
        second_high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (text.size() < length || byte(1) < second_low || byte(1) > second_high) {
        return 0;
    }
    for (std::size_t i = 2; i < length; ++i) {
        if (!is_continuation(byte(i))) {
            return 0;
        }
    }
    return length;
}

void append_hex_escape(std::string& out, std::uint8_t byte) {
    constexpr std::string_view digits = "0123456789abcdef";
    out += "\\x";
    out += digits[byte >> 4U];
    out += digits[byte & 0x0FU];
}

// A byte below 0x80: a control escaped, any other as it is.
void append_ascii(std::string& out, std::uint8_t byte) {
    switch (byte) {
        case '\n':
            out += "\\n";
            return;
        case '\r':
            out += "\\r";
            return;
        case '\t':
            out += "\\t";
            return;
        case 0x1B:
            out += "\\e";
            return;
        default:
            break;
    }
    if (byte < 0x20 || byte == 0x7F) {
        append_hex_escape(out, byte);
    } else {
        out += static_cast<char>(byte);
    }
}

}  // namespace

std::string printable(std::string_view outside_text) {
    std::string out;
    out.reserve(outside_text.size());
    std::size_t i = 0;
    while (i < outside_text.size()) {
        const std::string_view rest = outside_text.substr(i);
        const auto byte = static_cast<std::uint8_t>(rest[0]);
        if (byte < 0x80) {
            append_ascii(out, byte);
            ++i;
            continue;
        }
        const std::size_t length = utf8_sequence_length(rest);
        const bool c1_control =
            length == 2 && byte == 0xC2 && static_cast<std::uint8_t>(rest[1]) <= 0x9F;
        if (length > 0 && !c1_control) {
            out += rest.substr(0, length);
            i += length;
            continue;
        }
        // A byte of no sequence, or the first of a C1 control's (its second
        // is then one of no sequence).
        if (length == 0 && byte >= 0xA0) {
            out += static_cast<char>(byte);
        } else {
            append_hex_escape(out, byte);
        }
        ++i;
    }
    return out;
}

}  // namespace common
