#include "platform/terminal/key_decoder.hpp"

#include <array>
#include <optional>

#include "common/pc/keyboard.hpp"
#include "platform/terminal/escape_sequences.hpp"
#include "platform/terminal/escape_tokenizer.hpp"

namespace platform {

namespace {

using sequence::escape;

// The modifier parameter of a sequence is 1 plus these bits.
constexpr int shift_bit = 1;
constexpr int alt_bit = 2;
constexpr int ctrl_bit = 4;

pc::ScanCode after(pc::ScanCode first, int steps) {
    return static_cast<pc::ScanCode>(static_cast<int>(first) + steps);
}

// Function key `number` (1 to 12) in the table of its modifiers, Alt before
// Ctrl before Shift, as the window chooses.
pc::ScanCode function_key(int number, int modifier) {
    const int bits = modifier - 1;
    std::size_t table = 0;
    if ((bits & alt_bit) != 0) {
        table = 3;
    } else if ((bits & ctrl_bit) != 0) {
        table = 2;
    } else if ((bits & shift_bit) != 0) {
        table = 1;
    }
    if (number <= 10) {
        constexpr std::array<pc::ScanCode, 4> f1{pc::ScanCode::f1, pc::ScanCode::shift_f1,
                                                 pc::ScanCode::ctrl_f1, pc::ScanCode::alt_f1};
        return after(f1[table], number - 1);
    }
    constexpr std::array<pc::ScanCode, 4> f11{pc::ScanCode::f11, pc::ScanCode::shift_f11,
                                              pc::ScanCode::ctrl_f11, pc::ScanCode::alt_f11};
    return after(f11[table], number - 11);
}

struct Parameters {
    int first = 1;
    int modifier = 1;
};

// "n;m" with either part left out. Nothing for a private form ("?", "<", ">",
// "="), which only replies and reports use.
std::optional<Parameters> parse_parameters(std::string_view text) {
    Parameters result;
    int index = 0;
    int value = -1;
    for (const char c : text) {
        if (c >= '0' && c <= '9') {
            value = (value < 0 ? 0 : value) * 10 + (c - '0');
            if (value > 9999) {
                return std::nullopt;
            }
        } else if (c == ';') {
            if (index == 0 && value >= 0) {
                result.first = value;
            } else if (index == 1 && value >= 0) {
                result.modifier = value;
            }
            ++index;
            value = -1;
        } else {
            return std::nullopt;
        }
    }
    if (index == 0 && value >= 0) {
        result.first = value;
    } else if (index == 1 && value >= 0) {
        result.modifier = value;
    }
    return result;
}

// The "CSI n ~" keys of the VT220 and xterm.
std::optional<pc::ScanCode> tilde_key(const Parameters& p) {
    switch (p.first) {
        case 1:
        case 7:
            return pc::ScanCode::home;
        case 2:
            return pc::ScanCode::insert;
        case 3:
            return pc::ScanCode::delete_key;
        case 4:
        case 8:
            return pc::ScanCode::end;
        case 5:
            return pc::ScanCode::page_up;
        case 6:
            return pc::ScanCode::page_down;
        default:
            break;
    }
    // F1-F5 are 11 to 15, F6-F10 17 to 21, F11 and F12 23 and 24.
    if (p.first >= 11 && p.first <= 15) {
        return function_key(p.first - 10, p.modifier);
    }
    if (p.first >= 17 && p.first <= 21) {
        return function_key(p.first - 11, p.modifier);
    }
    if (p.first == 23 || p.first == 24) {
        return function_key(p.first - 12, p.modifier);
    }
    return std::nullopt;
}

// The keys ending in a letter, after CSI or SS3. Cursor keys keep their code
// with any modifier, as in the window.
std::optional<pc::ScanCode> letter_key(char final, const Parameters& p) {
    switch (final) {
        case 'A':
            return pc::ScanCode::up;
        case 'B':
            return pc::ScanCode::down;
        case 'C':
            return pc::ScanCode::right;
        case 'D':
            return pc::ScanCode::left;
        case 'H':
            return pc::ScanCode::home;
        case 'F':
            return pc::ScanCode::end;
        case 'P':
        case 'Q':
        case 'R':
        case 'S':
            return function_key(final - 'P' + 1, p.modifier);
        case 'Z':
            return pc::ScanCode::shift_tab;
        default:
            return std::nullopt;
    }
}

// The key a token stands for; nothing for a reply, a report or a key we do
// not know.
std::optional<pc::ScanCode> scan_code_of(const EscapeToken& token) {
    if (token.kind == EscapeTokenKind::console_key) {
        return token.final >= 'A' && token.final <= 'E'
                   ? std::optional(function_key(token.final - 'A' + 1, 1))
                   : std::nullopt;
    }
    const std::optional<Parameters> p = parse_parameters(token.parameters);
    if (!p || !token.intermediates.empty()) {
        return std::nullopt;
    }
    return token.final == '~' && token.kind == EscapeTokenKind::control_sequence
               ? tilde_key(*p)
               : letter_key(token.final, *p);
}

void give_keys(const EscapeToken& token, std::vector<std::string>& keys) {
    switch (token.kind) {
        case EscapeTokenKind::plain:
            keys.emplace_back(token.bytes);
            return;
        case EscapeTokenKind::lone_escape:
            keys.emplace_back(1, escape);
            return;
        case EscapeTokenKind::escape_pair:
            // Alt with a key, or two keys typed in a row: the Escape key and
            // that key.
            keys.emplace_back(1, escape);
            keys.emplace_back(1, token.final);
            return;
        case EscapeTokenKind::control_sequence:
        case EscapeTokenKind::single_shift:
        case EscapeTokenKind::console_key:
            if (const std::optional<pc::ScanCode> code = scan_code_of(token)) {
                keys.push_back(pc::extended_key(*code));
            }
            return;
        case EscapeTokenKind::string:
            return;  // terminals reply with them; no key sends one
    }
}

}  // namespace

void KeyDecoder::decode(std::string_view bytes, Clock::time_point now,
                        std::vector<std::string>& keys) {
    std::string unread;
    bool waited = !pending_.empty();  // `unread` begins with the sequence that waits
    if (waited && now - pending_since_ >= escape_timeout) {
        // Nothing completed the sequence in time: its Escape was the Escape
        // key, and what followed it are keys of their own, read anew.
        keys.emplace_back(1, escape);
        unread = pending_.substr(1);
        waited = false;
    } else {
        unread = pending_;
    }
    unread += bytes;
    pending_.clear();
    std::string_view rest = unread;
    while (!rest.empty()) {
        const std::optional<EscapeToken> token = next_escape_token(rest);
        if (!token) {
            // The sequence that waited still does; any other began now.
            if (!waited || rest.size() != unread.size()) {
                pending_since_ = now;
            }
            pending_ = rest;
            return;
        }
        give_keys(*token, keys);
        rest.remove_prefix(token->bytes.size());
    }
}

}  // namespace platform
