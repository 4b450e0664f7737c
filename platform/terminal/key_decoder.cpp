#include "platform/terminal/key_decoder.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/pc/pc_keys.hpp"
#include "platform/terminal/escape_sequences.hpp"
#include "platform/terminal/escape_tokenizer.hpp"

namespace platform {

namespace {

using pc::PcKey;
using sequence::escape;

// A key of the terminal as the PC's rules see it, and the character it types
// when they give nothing for it (a character key without Alt or Ctrl).
struct TerminalKey {
    pc::PcKeyPress press;
    std::string typed;
};

std::optional<std::string> key_text(const TerminalKey& key) {
    if (std::optional<std::string> text = pc::pc_key_text(key.press)) {
        return text;
    }
    if (!key.press.alt && !key.press.ctrl && !key.typed.empty()) {
        return key.typed;
    }
    return std::nullopt;
}

// The key that one byte stands for. A terminal sends characters, so their
// keys are those of the US layout; a control code is Ctrl with its key, DEL
// the Backspace key. Bytes from 128 on belong to no key and type themselves.
TerminalKey byte_key(char byte) {
    TerminalKey key;
    pc::PcKeyPress& press = key.press;
    switch (byte) {
        case '\r':
            press.key = PcKey::enter;
            return key;
        case '\n':
            press.key = PcKey::enter;
            press.ctrl = true;
            return key;
        case '\t':
            press.key = PcKey::tab;
            return key;
        case '\x7F':
            press.key = PcKey::backspace;
            return key;
        case escape:
            press.key = PcKey::escape;
            return key;
        default:
            break;
    }
    const auto code = static_cast<unsigned char>(byte);
    if (code >= 0x80) {
        key.typed = std::string(1, byte);
        return key;
    }
    char character = byte;
    if (code < 0x20) {
        // 0 is Ctrl+2, 1 to 26 Ctrl with a letter, 27 to 31 Ctrl with [ \ ] 6 -.
        constexpr std::string_view control_keys = "2abcdefghijklmnopqrstuvwxyz[\\]6-";
        character = control_keys[code];
        press.ctrl = true;
    } else {
        key.typed = std::string(1, byte);
    }
    press.key = PcKey::character;
    if (const std::optional<pc::UsLayoutKey> us = pc::us_layout_key(character)) {
        press.place = us->place;
        press.character = us->unshifted;
        press.shift = character != us->unshifted;
    }
    return key;
}

TerminalKey with_alt(TerminalKey key) {
    key.press.alt = true;
    return key;
}

// The numbers of a sequence: fields split by ";", each in pieces split by ":"
// (kitty's "113:81;2:1"); -1 for a number left out. Pieces past the third are
// not kept.
struct Parameters {
    std::array<std::array<int, 3>, 3> numbers{{{-1, -1, -1}, {-1, -1, -1}, {-1, -1, -1}}};

    [[nodiscard]] int get(std::size_t field, std::size_t piece, int otherwise) const {
        const int value = numbers[field][piece];
        return value < 0 ? otherwise : value;
    }
};

// Nothing for a private form ("?", "<", ">", "="), which only replies and
// reports use.
std::optional<Parameters> parse_parameters(std::string_view text) {
    Parameters result;
    std::size_t field = 0;
    std::size_t piece = 0;
    for (const char c : text) {
        if (c == ';') {
            ++field;
            piece = 0;
        } else if (c == ':') {
            ++piece;
        } else if (c < '0' || c > '9') {
            return std::nullopt;
        } else if (field < result.numbers.size() && piece < result.numbers[field].size()) {
            int& value = result.numbers[field][piece];
            // Larger numbers name no key; the bound keeps them from overflowing.
            value = std::min((value < 0 ? 0 : value) * 10 + (c - '0'), 9'999'999);
        }
    }
    return result;
}

// The modifier parameter is 1 plus these bits. Meta (8 in xterm; in kitty 8
// is Super and 32 Meta) counts as Alt: it is how terminals send the Alt key.
constexpr int shift_bit = 1;
constexpr int alt_bit = 2;
constexpr int ctrl_bit = 4;
constexpr int meta_bits = 8 | 32;

void add_modifiers(pc::PcKeyPress& press, int parameter) {
    const int bits = parameter > 0 ? parameter - 1 : 0;
    press.shift = press.shift || (bits & shift_bit) != 0;
    press.alt = press.alt || (bits & (alt_bit | meta_bits)) != 0;
    press.ctrl = press.ctrl || (bits & ctrl_bit) != 0;
}

PcKey function_key(int number) {
    return static_cast<PcKey>(static_cast<int>(PcKey::f1) + number - 1);
}

// The "CSI n ~" keys of the VT220 and xterm.
std::optional<PcKey> tilde_key(int number) {
    switch (number) {
        case 1:
        case 7:
            return PcKey::home;
        case 2:
            return PcKey::insert;
        case 3:
            return PcKey::delete_key;
        case 4:
        case 8:
            return PcKey::end;
        case 5:
            return PcKey::page_up;
        case 6:
            return PcKey::page_down;
        default:
            break;
    }
    // F1-F5 are 11 to 15, F6-F10 17 to 21, F11 and F12 23 and 24.
    if (number >= 11 && number <= 15) {
        return function_key(number - 10);
    }
    if (number >= 17 && number <= 21) {
        return function_key(number - 11);
    }
    if (number == 23 || number == 24) {
        return function_key(number - 12);
    }
    return std::nullopt;
}

// The keys ending in a letter, after CSI or SS3.
std::optional<PcKey> letter_key(char final) {
    switch (final) {
        case 'A':
            return PcKey::up;
        case 'B':
            return PcKey::down;
        case 'C':
            return PcKey::right;
        case 'D':
            return PcKey::left;
        case 'H':
            return PcKey::home;
        case 'F':
            return PcKey::end;
        case 'P':
        case 'Q':
        case 'R':
        case 'S':
            return function_key(final - 'P' + 1);
        case 'Z':
            return PcKey::tab;  // with Shift
        default:
            return std::nullopt;
    }
}

// A key named by its character: kitty's "CSI code;modifiers u", whose code is
// the unshifted character and whose third field the text typed, and xterm's
// "CSI 27;modifiers;code ~". Characters outside ASCII have no PC key.
TerminalKey character_code_key(const Parameters& p, int code, int modifiers) {
    if (code < 0 || code >= 0x80) {
        return TerminalKey{};
    }
    TerminalKey key = byte_key(static_cast<char>(code));
    add_modifiers(key.press, modifiers);
    if (key.typed.empty()) {
        return key;  // no character key
    }
    // What Shift types: the text sent, or kitty's shifted key, or the US
    // layout's.
    const auto printable = [](int c) { return c >= 0x20 && c < 0x7F; };
    const int text = p.get(2, 0, -1);
    const int shifted = p.get(0, 1, -1);
    const std::optional<pc::UsLayoutKey> us = pc::us_layout_key(static_cast<char>(code));
    if (printable(text)) {
        key.typed = std::string(1, static_cast<char>(text));
    } else if (key.press.shift && printable(shifted)) {
        key.typed = std::string(1, static_cast<char>(shifted));
    } else if (key.press.shift && us) {
        key.typed = std::string(1, us->shifted);
    }
    return key;
}

// kitty's event type of a key let go, after the modifiers.
constexpr int key_released = 3;

// The key of a control sequence, a single shift or a console key; nothing for
// a reply, a report, or a key the PC keyboard does not have.
std::optional<TerminalKey> sequence_key(const EscapeToken& token) {
    TerminalKey key;
    if (token.kind == EscapeTokenKind::console_key) {
        if (token.final < 'A' || token.final > 'E') {
            return std::nullopt;
        }
        key.press.key = function_key(token.final - 'A' + 1);
        return key;
    }
    const std::optional<Parameters> p = parse_parameters(token.parameters);
    if (!p || !token.intermediates.empty() || p->get(1, 1, 1) == key_released) {
        return std::nullopt;
    }
    const bool csi = token.kind == EscapeTokenKind::control_sequence;
    const int modifiers = p->get(1, 0, 1);
    if (csi && token.final == 'u') {
        return character_code_key(*p, p->get(0, 0, -1), modifiers);
    }
    if (csi && token.final == '~') {
        if (p->get(0, 0, -1) == 27) {
            return character_code_key(*p, p->get(2, 0, -1), modifiers);
        }
        const std::optional<PcKey> named = tilde_key(p->get(0, 0, -1));
        if (!named) {
            return std::nullopt;
        }
        key.press.key = *named;
        add_modifiers(key.press, modifiers);
        return key;
    }
    // A key ending in a letter has 1 for its number, or none ("CSI 1;5D",
    // "CSI A"); SS3's one number is its modifier ("SS3 2 P"). Anything else,
    // as a cursor position report, is no key.
    const std::optional<PcKey> named = letter_key(token.final);
    if (!named || (csi && p->get(0, 0, 1) != 1)) {
        return std::nullopt;
    }
    key.press.key = *named;
    key.press.shift = token.final == 'Z';
    add_modifiers(key.press, csi ? modifiers : p->get(0, 0, 1));
    return key;
}

// What the bytes at the front of the input stand for.
struct Front {
    std::size_t size = 0;            // the bytes it takes
    std::optional<TerminalKey> key;  // none: a reply, a report or an unknown key
};

bool is_utf8_continuation(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0U) == 0x80U;
}

// Nothing while the bytes may still grow into a longer sequence and the wait
// for it is not over. `alt_prefix`: whether an Escape before a key is Alt with
// it; not so for the key after such an Escape, which holds no second Alt.
std::optional<Front> front_of(std::string_view bytes, bool wait_over, bool alt_prefix) {
    if (bytes.front() != escape) {
        return Front{1, byte_key(bytes.front())};
    }
    const Front escape_key{1, byte_key(escape)};
    if (alt_prefix && bytes.size() >= 2 && bytes[1] == escape) {
        // Escape before the bytes of a key that begins with Escape itself: Alt
        // with that key (ESC ESC is Alt+Escape, ESC ESC [ A Alt+Up). Before a
        // reply or a report it is the Escape key.
        const std::optional<Front> inner = front_of(bytes.substr(1), wait_over, false);
        if (!inner) {
            return std::nullopt;
        }
        return inner->key ? Front{1 + inner->size, with_alt(*inner->key)} : escape_key;
    }
    const std::optional<EscapeToken> token = next_escape_token(bytes);
    if (!token) {
        if (!wait_over) {
            return std::nullopt;
        }
        // Nothing completed the sequence in time. An Escape and the one byte
        // that might have begun it (ESC [, ESC O) is Alt with that byte's key;
        // otherwise the Escape was the Escape key, and what followed it are
        // keys of their own.
        if (alt_prefix && bytes.size() == 2) {
            return Front{2, with_alt(byte_key(bytes[1]))};
        }
        return escape_key;
    }
    switch (token->kind) {
        case EscapeTokenKind::escape_pair: {
            if (!alt_prefix) {
                return escape_key;
            }
            // Alt with the key, as terminals send Meta. A character outside
            // ASCII, which has no PC key, gives nothing, all of its bytes.
            Front front{2, with_alt(byte_key(token->final))};
            const bool outside_ascii = static_cast<unsigned char>(token->final) >= 0x80;
            while (outside_ascii && front.size < bytes.size() && front.size < 5 &&
                   is_utf8_continuation(bytes[front.size])) {
                ++front.size;
            }
            return front;
        }
        case EscapeTokenKind::control_sequence:
        case EscapeTokenKind::single_shift:
        case EscapeTokenKind::console_key:
            return Front{token->bytes.size(), sequence_key(*token)};
        case EscapeTokenKind::string:
            return Front{token->bytes.size(), std::nullopt};  // replies; no key sends one
        case EscapeTokenKind::lone_escape: {
            // ESC [ or ESC O and a byte that no sequence holds: the two were Alt
            // with [ or O after all, as when nothing follows them in time.
            const auto third = static_cast<unsigned char>(bytes.size() > 2 ? bytes[2] : ' ');
            if (alt_prefix && (third < 0x20 || third > 0x7E)) {
                return Front{2, with_alt(byte_key(bytes[1]))};
            }
            return escape_key;
        }
        case EscapeTokenKind::plain:
            break;
    }
    return escape_key;
}

void give_key(const Front& front, std::vector<std::string>& keys) {
    if (!front.key) {
        return;
    }
    if (std::optional<std::string> text = key_text(*front.key)) {
        keys.push_back(std::move(*text));
    }
}

}  // namespace

void KeyDecoder::decode(std::string_view bytes, Clock::time_point now,
                        std::vector<std::string>& keys) {
    std::string unread = pending_;
    bool waited = !pending_.empty();  // `unread` begins with the sequence that waits
    if (waited && now - pending_since_ >= escape_timeout) {
        // Nothing completed the sequence in time: what its front is now is
        // final, and the bytes after that are read anew.
        const std::optional<Front> front = front_of(pending_, true, true);
        const std::size_t size = front ? front->size : pending_.size();
        if (front) {
            give_key(*front, keys);
        }
        unread = pending_.substr(size);
        waited = false;
    }
    unread += bytes;
    pending_.clear();
    std::string_view rest = unread;
    while (!rest.empty()) {
        const std::optional<Front> front = front_of(rest, false, true);
        if (!front) {
            // The sequence that waited still does; any other began now.
            if (!waited || rest.size() != unread.size()) {
                pending_since_ = now;
            }
            pending_ = rest;
            return;
        }
        give_key(*front, keys);
        rest.remove_prefix(front->size);
    }
}

}  // namespace platform
