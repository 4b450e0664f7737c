// How the bytes a terminal sends become PC key texts.
#include "platform/terminal/key_decoder.hpp"

#include <gtest/gtest.h>

#include "common/pc/keyboard.hpp"

namespace {

using namespace std::chrono_literals;
using pc::extended_key;
using pc::ScanCode;
using platform::KeyDecoder;
using Keys = std::vector<std::string>;

const KeyDecoder::Clock::time_point start{};

Keys decoded(std::string_view bytes) {
    KeyDecoder decoder;
    Keys keys;
    decoder.decode(bytes, start, keys);
    return keys;
}

std::string code(int value) {
    return extended_key(static_cast<ScanCode>(value));
}

TEST(TerminalKeys, BytesAndSequencesGiveTheWindowsKeyTexts) {
    struct Case {
        const char* name;
        std::string bytes;
        Keys keys;
    };
    const Case cases[] = {
        {"plain keys one by one", "+-q", {"+", "-", "q"}},
        {"Ctrl-C is the byte 3", "\x03", {"\x03"}},
        {"Enter and Backspace as the terminal sends them", "\r\x7F", {"\r", "\x7F"}},
        {"cursor keys, normal mode",
         "\x1B[A\x1B[B\x1B[C\x1B[D",
         {code(0x48), code(0x50), code(0x4D), code(0x4B)}},
        {"cursor keys, application mode", "\x1BOA\x1BOD", {code(0x48), code(0x4B)}},
        {"Ctrl with a cursor key keeps its code", "\x1B[1;5C", {code(0x4D)}},
        {"Home and End, three ways",
         "\x1B[H\x1BOF\x1B[1~\x1B[4~",
         {code(0x47), code(0x4F), code(0x47), code(0x4F)}},
        {"editing keys",
         "\x1B[2~\x1B[3~\x1B[5~\x1B[6~",
         {code(0x52), code(0x53), code(0x49), code(0x51)}},
        {"F1 to F4", "\x1BOP\x1BOQ\x1BOR\x1BOS", {code(0x3B), code(0x3C), code(0x3D), code(0x3E)}},
        {"F5 to F10", "\x1B[15~\x1B[17~\x1B[21~", {code(0x3F), code(0x40), code(0x44)}},
        {"F11 and F12", "\x1B[23~\x1B[24~", {code(0x85), code(0x86)}},
        {"the Linux console's F1 and F5", "\x1B[[A\x1B[[E", {code(0x3B), code(0x3F)}},
        {"Shift-F1, Ctrl-F2, Alt-F4",
         "\x1B[1;2P\x1B[1;5Q\x1B[1;3S",
         {code(0x54), code(0x5F), code(0x6B)}},
        {"Ctrl+Alt-F5 is in the Alt table", "\x1B[15;7~", {code(0x6C)}},
        {"Shift-F12", "\x1B[24;2~", {code(0x88)}},
        {"Shift-Tab", "\x1B[Z", {code(0x0F)}},
        {"a reply to a query is no key", "\x1B[?62;4c\x1B[4;600;800tq", {"q"}},
        {"a kitty answer is no key", "\x1B_Gi=31;OK\x1B\\+", {"+"}},
        {"unknown keys and reports are no key", "\x1B[99~\x1B[I\x1B[<0;3;4M-", {"-"}},
        {"Escape and an ordinary key", "\x1Bq", {"\x1B", "q"}},
        {"two Escapes in a row: the first is a key", "\x1B\x1B[A", {"\x1B", code(0x48)}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(decoded(c.bytes), c.keys) << c.name;
    }
}

TEST(TerminalKeys, LoneEscapeIsAKeyOnceItsWaitIsOver) {
    KeyDecoder decoder;
    Keys keys;
    decoder.decode("\x1B", start, keys);
    decoder.decode("", start + KeyDecoder::escape_timeout - 1ms, keys);
    EXPECT_EQ(keys, Keys{}) << "given out before its time";
    EXPECT_TRUE(decoder.waiting());
    decoder.decode("", start + KeyDecoder::escape_timeout, keys);
    EXPECT_EQ(keys, Keys{"\x1B"});
    EXPECT_FALSE(decoder.waiting());
}

TEST(TerminalKeys, SequenceSplitAcrossReadsAndTheTimeout) {
    KeyDecoder decoder;
    Keys keys;
    // Split within the wait: one key.
    decoder.decode("\x1B[", start, keys);
    decoder.decode("1;2", start + 10ms, keys);
    decoder.decode("P", start + 20ms, keys);
    EXPECT_EQ(keys, Keys{code(0x54)});
    // An unfinished sequence past its wait: Escape, then its bytes as keys.
    keys.clear();
    decoder.decode("\x1B[1", start, keys);
    decoder.decode("x", start + KeyDecoder::escape_timeout, keys);
    EXPECT_EQ(keys, (Keys{"\x1B", "[", "1", "x"}));
}

}  // namespace
