#include "platform/terminal/key_decoder.hpp"

#include <array>
#include <optional>

#include "platform/screen/keyboard.hpp"

namespace platform {

namespace {

constexpr char escape = '\x1B';

// The modifier parameter of a sequence is 1 plus these bits.
constexpr int shift_bit = 1;
constexpr int alt_bit = 2;
constexpr int ctrl_bit = 4;

ScanCode after(ScanCode first, int steps) {
    return static_cast<ScanCode>(static_cast<int>(first) + steps);
}

// Function key `number` (1 to 12) in the table of its modifiers, Alt before
// Ctrl before Shift, as the window chooses.
ScanCode function_key(int number, int modifier) {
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
        constexpr std::array<ScanCode, 4> f1{ScanCode::f1, ScanCode::shift_f1, ScanCode::ctrl_f1,
                                             ScanCode::alt_f1};
        return after(f1[table], number - 1);
    }
    constexpr std::array<ScanCode, 4> f11{ScanCode::f11, ScanCode::shift_f11, ScanCode::ctrl_f11,
                                          ScanCode::alt_f11};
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
std::optional<ScanCode> tilde_key(const Parameters& p) {
    switch (p.first) {
        case 1:
        case 7:
            return ScanCode::home;
        case 2:
            return ScanCode::insert;
        case 3:
            return ScanCode::delete_key;
        case 4:
        case 8:
            return ScanCode::end;
        case 5:
            return ScanCode::page_up;
        case 6:
            return ScanCode::page_down;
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
std::optional<ScanCode> letter_key(char final, const Parameters& p) {
    switch (final) {
        case 'A':
            return ScanCode::up;
        case 'B':
            return ScanCode::down;
        case 'C':
            return ScanCode::right;
        case 'D':
            return ScanCode::left;
        case 'H':
            return ScanCode::home;
        case 'F':
            return ScanCode::end;
        case 'P':
        case 'Q':
        case 'R':
        case 'S':
            return function_key(final - 'P' + 1, p.modifier);
        case 'Z':
            return ScanCode::shift_tab;
        default:
            return std::nullopt;
    }
}

bool is_parameter(char c) {
    return c >= 0x30 && c <= 0x3F;
}
bool is_intermediate(char c) {
    return c >= 0x20 && c <= 0x2F;
}
bool is_final(char c) {
    return c >= 0x40 && c <= 0x7E;
}

// Introducers of the strings that end in ST (Escape, backslash) or BEL: DCS,
// OSC, APC, PM and SOS. Terminals reply with them; no key sends one.
bool starts_string(char c) {
    return c == 'P' || c == ']' || c == '_' || c == '^' || c == 'X';
}

}  // namespace

void KeyDecoder::decode(std::string_view bytes, Clock::time_point now,
                        std::vector<std::string>& keys) {
    if (!pending_.empty() && now - pending_since_ >= escape_timeout) {
        // Nothing completed the sequence in time: its Escape was the Escape
        // key, and what followed it are keys of their own.
        const std::string rest = pending_.substr(1);
        pending_.clear();
        keys.emplace_back(1, escape);
        decode(rest, now, keys);
    }
    for (const char byte : bytes) {
        if (pending_.empty()) {
            if (byte == escape) {
                pending_.push_back(byte);
                pending_since_ = now;
            } else {
                keys.emplace_back(1, byte);
            }
            continue;
        }
        pending_.push_back(byte);
        if (take_sequence(now, keys)) {
            pending_.clear();
        }
    }
}

bool KeyDecoder::take_sequence(Clock::time_point now, std::vector<std::string>& keys) {
    const std::string_view seq = pending_;
    if (seq.size() < 2) {
        return false;
    }
    const char kind = seq[1];
    const auto give = [&keys](std::optional<ScanCode> code) {
        if (code) {
            keys.push_back(extended_key(*code));
        }
        return true;
    };
    if (kind == '[' || kind == 'O') {
        // The Linux console's F1 to F5: CSI [ A to E.
        if (kind == '[' && seq.size() >= 3 && seq[2] == '[') {
            if (seq.size() < 4) {
                return false;
            }
            const char final = seq[3];
            return give(final >= 'A' && final <= 'E'
                            ? std::optional(function_key(final - 'A' + 1, 1))
                            : std::nullopt);
        }
        std::size_t i = 2;
        while (i < seq.size() && is_parameter(seq[i])) {
            ++i;
        }
        const std::size_t parameters_end = i;
        while (i < seq.size() && is_intermediate(seq[i])) {
            ++i;
        }
        if (i == seq.size()) {
            return false;
        }
        if (!is_final(seq[i])) {
            // Not a sequence after all: the Escape key, then the bytes.
            const std::string rest = pending_.substr(1);
            pending_.clear();
            keys.emplace_back(1, escape);
            decode(rest, now, keys);
            return pending_.empty();
        }
        const std::optional<Parameters> p = parse_parameters(seq.substr(2, parameters_end - 2));
        if (!p || parameters_end != i) {
            return true;  // a reply or report, or a key we do not know
        }
        const char final = seq[i];
        return give(final == '~' && kind == '[' ? tilde_key(*p) : letter_key(final, *p));
    }
    if (starts_string(kind)) {
        return seq.back() == '\a' ||
               (seq.size() >= 4 && seq[seq.size() - 2] == escape && seq.back() == '\\');
    }
    // Escape, then an ordinary key (Alt with a key, or two keys typed in a
    // row): the Escape key and that key. A second Escape starts its own wait.
    const char next = seq[1];
    pending_.clear();
    keys.emplace_back(1, escape);
    if (next == escape) {
        pending_.push_back(escape);
        pending_since_ = now;
        return false;
    }
    keys.emplace_back(1, next);
    return true;
}

}  // namespace platform
