#include "platform/terminal/escape_tokenizer.hpp"

#include "platform/terminal/escape_sequences.hpp"

namespace platform {

namespace {

constexpr char bel = '\a';

bool is_parameter(char c) {
    return c >= 0x30 && c <= 0x3F;
}
bool is_intermediate(char c) {
    return c >= 0x20 && c <= 0x2F;
}
bool is_final(char c) {
    return c >= 0x40 && c <= 0x7E;
}

// Introducers of the strings: DCS, OSC, APC, PM and SOS.
bool starts_string(char c) {
    return c == 'P' || c == ']' || c == '_' || c == '^' || c == 'X';
}

EscapeToken token_of(EscapeTokenKind kind, std::string_view bytes, std::size_t size) {
    EscapeToken token;
    token.kind = kind;
    token.bytes = bytes.substr(0, size);
    return token;
}

// CSI or SS3, whose parts begin after its two bytes.
std::optional<EscapeToken> control_sequence(EscapeTokenKind kind, std::string_view bytes) {
    std::size_t i = 2;
    while (i < bytes.size() && is_parameter(bytes[i])) {
        ++i;
    }
    const std::size_t parameters_end = i;
    while (i < bytes.size() && is_intermediate(bytes[i])) {
        ++i;
    }
    if (i == bytes.size()) {
        return std::nullopt;
    }
    if (!is_final(bytes[i])) {
        return token_of(EscapeTokenKind::lone_escape, bytes, 1);
    }
    EscapeToken token = token_of(kind, bytes, i + 1);
    token.parameters = bytes.substr(2, parameters_end - 2);
    token.intermediates = bytes.substr(parameters_end, i - parameters_end);
    token.final = bytes[i];
    return token;
}

// Its end is the first BEL or ST after the introducer; an Escape inside that
// begins no ST is part of the string.
std::optional<EscapeToken> string_sequence(std::string_view bytes) {
    for (std::size_t i = 2; i < bytes.size(); ++i) {
        std::size_t end = 0;
        if (bytes[i] == bel) {
            end = i;
        } else if (bytes.substr(i).starts_with(sequence::string_terminator)) {
            end = i + 1;
        } else {
            continue;
        }
        EscapeToken token = token_of(EscapeTokenKind::string, bytes, end + 1);
        token.final = bytes[1];
        token.body = bytes.substr(2, i - 2);
        return token;
    }
    return std::nullopt;
}

}  // namespace

std::optional<EscapeToken> next_escape_token(std::string_view bytes) {
    if (bytes.front() != sequence::escape) {
        return token_of(EscapeTokenKind::plain, bytes, 1);
    }
    if (bytes.size() < 2) {
        return std::nullopt;
    }
    const char kind = bytes[1];
    if (kind == '[' && bytes.size() >= 3 && bytes[2] == '[') {
        if (bytes.size() < 4) {
            return std::nullopt;
        }
        EscapeToken token = token_of(EscapeTokenKind::console_key, bytes, 4);
        token.final = bytes[3];
        return token;
    }
    if (kind == '[') {
        return control_sequence(EscapeTokenKind::control_sequence, bytes);
    }
    if (kind == 'O') {
        return control_sequence(EscapeTokenKind::single_shift, bytes);
    }
    if (starts_string(kind)) {
        return string_sequence(bytes);
    }
    if (kind == sequence::escape) {
        return token_of(EscapeTokenKind::lone_escape, bytes, 1);
    }
    EscapeToken token = token_of(EscapeTokenKind::escape_pair, bytes, 2);
    token.final = kind;
    return token;
}

}  // namespace platform
