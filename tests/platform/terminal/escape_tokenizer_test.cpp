// How what a terminal sends splits into plain bytes and escape sequences.
#include "platform/terminal/escape_tokenizer.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using platform::EscapeToken;
using platform::EscapeTokenKind;
using Kind = EscapeTokenKind;

struct Want {
    Kind kind;
    std::string bytes;
    std::string parameters;
    std::string intermediates;
    char final = 0;
    std::string body;
};

TEST(EscapeTokens, TheTokenAtTheFrontOrNothingWhileASequenceIsUnfinished) {
    struct Case {
        const char* name;
        std::string bytes;
        std::optional<Want> want;  // nothing: the sequence needs more bytes
    };
    const Case cases[] = {
        {"a plain byte, the rest left", "q\x1B[A", Want{Kind::plain, "q"}},
        {"bytes from 128 on are plain, also the 8-bit CSI", "\x9Bq", Want{Kind::plain, "\x9B"}},
        {"a lone Escape waits", "\x1B", std::nullopt},
        {"a cursor key", "\x1B[Aq", Want{Kind::control_sequence, "\x1B[A", "", "", 'A'}},
        {"parameters", "\x1B[1;5C", Want{Kind::control_sequence, "\x1B[1;5C", "1;5", "", 'C'}},
        {"a private form with an intermediate", "\x1B[?1049;2$y",
         Want{Kind::control_sequence, "\x1B[?1049;2$y", "?1049;2", "$", 'y'}},
        {"a control sequence without its final byte waits", "\x1B[?25$", std::nullopt},
        {"a control byte inside: the Escape stands alone", "\x1B[1\x01",
         Want{Kind::lone_escape, "\x1B"}},
        {"a parameter after an intermediate: the Escape stands alone", "\x1B[$1",
         Want{Kind::lone_escape, "\x1B"}},
        {"an Escape inside: the first stands alone", "\x1B[1\x1B[A",
         Want{Kind::lone_escape, "\x1B"}},
        {"two Escapes: the first stands alone", "\x1B\x1B[A", Want{Kind::lone_escape, "\x1B"}},
        {"SS3", "\x1BOP", Want{Kind::single_shift, "\x1BOP", "", "", 'P'}},
        {"SS3 with a modifier", "\x1BO2Q", Want{Kind::single_shift, "\x1BO2Q", "2", "", 'Q'}},
        {"the Linux console's F1", "\x1B[[A", Want{Kind::console_key, "\x1B[[A", "", "", 'A'}},
        {"the Linux console's keys take any byte", "\x1B[[\x1B",
         Want{Kind::console_key, "\x1B[[\x1B", "", "", '\x1B'}},
        {"Escape and a key", "\x1Bqx", Want{Kind::escape_pair, "\x1Bq", "", "", 'q'}},
        {"APC up to ST", "\x1B_Gi=31;OK\x1B\\+",
         Want{Kind::string, "\x1B_Gi=31;OK\x1B\\", "", "", '_', "Gi=31;OK"}},
        {"OSC up to BEL", "\x1B]0;title\a",
         Want{Kind::string, "\x1B]0;title\a", "", "", ']', "0;title"}},
        {"DCS", "\x1BP1$r0m\x1B\\", Want{Kind::string, "\x1BP1$r0m\x1B\\", "", "", 'P', "1$r0m"}},
        {"an empty string", "\x1B^\x1B\\", Want{Kind::string, "\x1B^\x1B\\", "", "", '^', ""}},
        {"an Escape inside a string that begins no ST", "\x1BXa\x1B[Ab\a",
         Want{Kind::string, "\x1BXa\x1B[Ab\a", "", "", 'X', "a\x1B[Ab"}},
        {"an unterminated string waits", "\x1B_Gi=31;OK", std::nullopt},
        {"a string waits for the backslash of its ST", "\x1B_Gi=31;OK\x1B", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<EscapeToken> got = platform::next_escape_token(c.bytes);
        ASSERT_EQ(got.has_value(), c.want.has_value());
        if (!got) {
            continue;
        }
        EXPECT_EQ(got->kind, c.want->kind);
        EXPECT_EQ(got->bytes, c.want->bytes);
        EXPECT_EQ(got->parameters, c.want->parameters);
        EXPECT_EQ(got->intermediates, c.want->intermediates);
        EXPECT_EQ(got->final, c.want->final);
        EXPECT_EQ(got->body, c.want->body);
    }
}

// A sequence split across reads: every part of it waits, and the whole is one
// token, whatever the reads were.
TEST(EscapeTokens, EveryBeginningOfASequenceWaitsForTheRest) {
    const std::string sequences[] = {
        "\x1B[24;2~", "\x1BO2P", "\x1B[[E", "\x1B_Gi=31;OK\x1B\\", "\x1B]11;rgb:0/0/0\a",
    };
    for (const std::string& whole : sequences) {
        for (std::size_t size = 1; size < whole.size(); ++size) {
            EXPECT_FALSE(platform::next_escape_token(whole.substr(0, size)).has_value())
                << whole.substr(1) << " cut after " << size << " bytes";
        }
        const std::optional<EscapeToken> token = platform::next_escape_token(whole);
        ASSERT_TRUE(token.has_value()) << whole.substr(1);
        EXPECT_EQ(token->bytes, whole);
    }
}

}  // namespace
