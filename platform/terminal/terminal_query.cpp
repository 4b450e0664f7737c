#include "platform/terminal/terminal_query.hpp"

#include <algorithm>
#include <vector>

#include "platform/terminal/escape_tokenizer.hpp"

namespace platform {

namespace {

std::vector<int> numbers_of(std::string_view text) {
    std::vector<int> numbers;
    int value = 0;
    bool any = false;
    for (const char c : text) {
        if (c >= '0' && c <= '9') {
            value = std::min(value * 10 + (c - '0'), 100000);
            any = true;
        } else if (c == ';') {
            numbers.push_back(any ? value : 0);
            value = 0;
            any = false;
        }
    }
    numbers.push_back(any ? value : 0);
    return numbers;
}

// A DECRQM answer's state: 1 and 3 set, 2 and 4 reset, 0 unknown.
std::optional<bool> mode_state(int state) {
    if (state == 1 || state == 3) {
        return true;
    }
    if (state == 2 || state == 4) {
        return false;
    }
    return std::nullopt;
}

bool take_control_sequence(std::string_view parameters, std::string_view intermediates, char final,
                           TerminalReplies& replies) {
    const bool private_form = !parameters.empty() && parameters.front() == '?';
    if (private_form) {
        parameters.remove_prefix(1);
    }
    const std::vector<int> n = numbers_of(parameters);
    if (final == 'c' && private_form && intermediates.empty()) {
        replies.answered = true;
        replies.vt102_only = n.size() == 1 && n.front() == 6;
        // From the VT220 on (class 62 and up) the attributes follow the class.
        if (n.front() >= 62) {
            for (std::size_t i = 1; i < n.size(); ++i) {
                replies.sixel = replies.sixel || n[i] == 4;
            }
        }
        return true;
    }
    if (final == 't' && !private_form && n.size() >= 3 && n[0] == 4) {
        replies.height_px = n[1];
        replies.width_px = n[2];
        return true;
    }
    if (final == 'y' && private_form && intermediates == "$" && n.size() >= 2) {
        if (n[0] == 25) {
            replies.cursor_shown = mode_state(n[1]);
        } else if (n[0] == 1049) {
            replies.alternate_screen = mode_state(n[1]);
        }
        return true;
    }
    return false;
}

// Whether `token` is an answer, taken into `replies`: one of the control
// sequences asked for, or an APC string, where kitty graphics answer "OK" (or
// an error) for the query's image 31. Kitty ends its answers in ST.
bool take_answer(const EscapeToken& token, TerminalReplies& replies) {
    if (token.kind == EscapeTokenKind::control_sequence) {
        return take_control_sequence(token.parameters, token.intermediates, token.final, replies);
    }
    if (token.kind == EscapeTokenKind::string && token.final == '_' &&
        token.bytes.ends_with(sequence::string_terminator)) {
        if (token.body.starts_with("Gi=31") && token.body.find(";OK") != std::string_view::npos) {
            replies.kitty = true;
        }
        return true;
    }
    return false;
}

}  // namespace

bool behind_multiplexer(const char* tmux, const char* sty, const char* term) {
    const auto set = [](const char* value) { return value != nullptr && *value != '\0'; };
    const std::string_view name = term != nullptr ? term : "";
    return set(tmux) || set(sty) || name.starts_with("screen") || name.starts_with("tmux");
}

TerminalReplies parse_replies(std::string_view bytes) {
    TerminalReplies replies;
    while (!bytes.empty()) {
        const std::optional<EscapeToken> token = next_escape_token(bytes);
        if (token && take_answer(*token, replies)) {
            bytes.remove_prefix(token->bytes.size());
            continue;
        }
        // Not an answer: a key typed meanwhile (Escape, or a key's sequence).
        // Only its first byte is passed on before reading again, so that an
        // answer right after a sequence cut short is still found.
        replies.other.push_back(bytes.front());
        bytes.remove_prefix(1);
    }
    return replies;
}

}  // namespace platform
