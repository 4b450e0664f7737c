// What a terminal sends, split into plain bytes and escape sequences: its keys
// (key_decoder.hpp) and its answers (terminal_query.hpp) both come this way.
// A sequence that has begun but not ended is told apart, for the reader to
// wait for the rest. Only 7-bit sequences are known: bytes from 128 on are
// plain bytes, as the keys of a UTF-8 terminal need.
#pragma once

#include <optional>
#include <string_view>

namespace platform {

enum class EscapeTokenKind {
    plain,  // one byte outside any sequence
    // An Escape that begins no sequence: another Escape follows it, or bytes
    // that no control sequence holds. What follows is read on its own.
    lone_escape,
    escape_pair,       // Escape and one more byte, as Alt with a key sends them
    control_sequence,  // CSI: Escape [, parameters, intermediates, final byte
    single_shift,      // SS3: Escape O, then the same parts as a control sequence
    console_key,       // Escape [ [ and one byte: the Linux console's F1 to F5
    string,            // DCS, OSC, APC, PM or SOS, up to ST (Escape \) or BEL
};

struct EscapeToken {
    EscapeTokenKind kind = EscapeTokenKind::plain;
    std::string_view bytes;  // all of it
    // Of a control sequence or single shift: the bytes 0x30 to 0x3F, then 0x20 to 0x2F.
    std::string_view parameters;
    std::string_view intermediates;
    // The byte that ends a control sequence, a single shift or a console key,
    // the second of an escape pair, the introducer of a string.
    char final = 0;
    std::string_view body;  // of a string: between its introducer and its end
};

// The token at the front of `bytes`, which are not empty; nothing while the
// sequence that begins there needs more bytes.
std::optional<EscapeToken> next_escape_token(std::string_view bytes);

}  // namespace platform
