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
        {"bytes from 128 on pass as they are", "\xC3\xB6", {"\xC3", "\xB6"}},
        {"Ctrl-C is the byte 3", "\x03", {"\x03"}},
        {"Ctrl-H and Ctrl-J, the PC's too", "\b\n", {"\b", "\n"}},
        {"Ctrl with [ \\ ] ^ _", "\x1C\x1D\x1E\x1F", {"\x1C", "\x1D", "\x1E", "\x1F"}},
        {"NUL is Ctrl+2, 0 and 03h", std::string(1, '\0'), {code(0x03)}},
        {"Enter, and DEL the Backspace key", "\r\x7F", {"\r", "\b"}},
        {"cursor keys, normal mode",
         "\x1B[A\x1B[B\x1B[C\x1B[D",
         {code(0x48), code(0x50), code(0x4D), code(0x4B)}},
        {"cursor keys, application mode", "\x1BOA\x1BOD", {code(0x48), code(0x4B)}},
        {"Shift with a cursor key keeps its code", "\x1B[1;2C", {code(0x4D)}},
        {"Ctrl and Alt with cursor keys, as the window",
         "\x1B[1;5C\x1B[1;3A\x1B[1;5F",
         {code(0x74), code(0x98), code(0x75)}},
        {"Home and End, three ways",
         "\x1B[H\x1BOF\x1B[1~\x1B[4~",
         {code(0x47), code(0x4F), code(0x47), code(0x4F)}},
        {"editing keys",
         "\x1B[2~\x1B[3~\x1B[5~\x1B[6~",
         {code(0x52), code(0x53), code(0x49), code(0x51)}},
        {"editing keys with Ctrl and Alt", "\x1B[2;5~\x1B[3;3~", {code(0x92), code(0xA3)}},
        {"F1 to F4", "\x1BOP\x1BOQ\x1BOR\x1BOS", {code(0x3B), code(0x3C), code(0x3D), code(0x3E)}},
        {"F5 to F10", "\x1B[15~\x1B[17~\x1B[21~", {code(0x3F), code(0x40), code(0x44)}},
        {"F11 and F12", "\x1B[23~\x1B[24~", {code(0x85), code(0x86)}},
        {"the Linux console's F1 and F5", "\x1B[[A\x1B[[E", {code(0x3B), code(0x3F)}},
        {"Shift-F1, Ctrl-F2, Alt-F4",
         "\x1B[1;2P\x1B[1;5Q\x1B[1;3S",
         {code(0x54), code(0x5F), code(0x6B)}},
        {"SS3 with its modifier alone: Shift-F2", "\x1BO2Q", {code(0x55)}},
        {"Ctrl+Alt-F5 is in the Alt table", "\x1B[15;7~", {code(0x6C)}},
        {"Meta counts as Alt: xterm's 8, kitty's 32",
         "\x1B[1;9P\x1B[1;33P",
         {code(0x68), code(0x68)}},
        {"Shift-F12", "\x1B[24;2~", {code(0x88)}},
        {"Shift-Tab", "\x1B[Z", {code(0x0F)}},

        {"Escape and a letter is Alt with it", "\x1Bq\x1BM", {code(0x10), code(0x32)}},
        {"Alt+Shift goes by the place: ESC Q, ESC +", "\x1BQ\x1B+", {code(0x10), code(0x83)}},
        {"Alt with the digit row and punctuation",
         "\x1B"
         "1\x1B"
         "0\x1B[\x1B/",
         {code(0x78), code(0x81), code(0x1A), code(0x35)}},
        {"Alt with Backspace, Tab and a Ctrl key",
         "\x1B\x7F\x1B\t\x1B\x11",
         {code(0x0E), code(0xA5), code(0x10)}},
        {"Alt+Space is a space, Alt+Enter nothing", "\x1B \x1B\r", {" "}},
        {"Alt with a character outside ASCII gives nothing, all of it", "\x1B\xC3\xB6q", {"q"}},
        {"after Alt with an ASCII key a byte from 128 on is its own",
         "\x1Bq\xB6",
         {code(0x10), "\xB6"}},
        {"two Escapes: Alt+Escape", "\x1B\x1Bq", {code(0x01), "q"}},
        {"Escape before a cursor key: Alt with it", "\x1B\x1B[A", {code(0x98)}},
        {"Escape before a reply is the Escape key", "\x1B\x1B[?62c", {"\x1B"}},

        {"kitty: Alt+q, Ctrl+q, Ctrl+Shift+q",
         "\x1B[113;3u\x1B[113;5u\x1B[113;6u",
         {code(0x10), "\x11", "\x11"}},
        {"kitty: Escape, Enter, Tab, Backspace",
         "\x1B[27u\x1B[13u\x1B[9u\x1B[127u",
         {"\x1B", "\r", "\t", "\b"}},
        {"kitty: Ctrl+Backspace, Alt+Escape", "\x1B[127;5u\x1B[27;3u", {"\x7F", code(0x01)}},
        {"kitty, all keys: plain and shifted characters",
         "\x1B[113u\x1B[113;2u\x1B[61;2u\x1B[49:33;2u",
         {"q", "Q", "+", "!"}},
        {"kitty: the text sent comes first", "\x1B[113;2;81u", {"Q"}},
        {"kitty: a key let go, and one held down", "\x1B[113;1:3u\x1B[1;1:3A\x1B[113;1:2u", {"q"}},
        {"kitty: keys the PC has not", "\x1B[246u\x1B[57441;2u", {}},
        {"xterm's other keys: Alt+q", "\x1B[27;3;113~", {code(0x10)}},

        {"a reply to a query is no key", "\x1B[?62;4c\x1B[4;600;800tq", {"q"}},
        {"a kitty answer is no key", "\x1B_Gi=31;OK\x1B\\+", {"+"}},
        {"unknown keys and reports are no key", "\x1B[99~\x1B[I\x1B[<0;3;4M-", {"-"}},
        {"a cursor position report is no F3", "\x1B[12;40R", {}},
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

// An Escape waits for what may follow it: Escape and a key within the wait are
// Alt with that key, after it two keys.
TEST(TerminalKeys, WhatWaitsIsDecidedByTheTimeTheNextBytesCome) {
    struct Case {
        const char* name;
        std::string first;
        std::string later;
        std::chrono::milliseconds after;
        Keys keys;
    };
    const Case cases[] = {
        {"Escape, then q within the wait: Alt+Q", "\x1B", "q", 10ms, {code(0x10)}},
        {"Escape, then q after it: two keys",
         "\x1B",
         "q",
         KeyDecoder::escape_timeout,
         {"\x1B", "q"}},
        {"two Escapes alone: Alt+Escape", "\x1B\x1B", "", KeyDecoder::escape_timeout, {code(0x01)}},
        {"ESC [ alone: Alt+[", "\x1B[", "", KeyDecoder::escape_timeout, {code(0x1A)}},
        {"ESC O alone: Alt+O", "\x1BO", "", KeyDecoder::escape_timeout, {code(0x18)}},
        {"ESC [ and a byte that ends no sequence: Alt+[",
         "\x1B[",
         "\x03",
         10ms,
         {code(0x1A), "\x03"}},
        {"Escape before an unfinished sequence: Alt+Escape, then its bytes",
         "\x1B\x1B[1",
         "",
         KeyDecoder::escape_timeout,
         {code(0x01), "[", "1"}},
    };
    for (const Case& c : cases) {
        KeyDecoder decoder;
        Keys keys;
        decoder.decode(c.first, start, keys);
        decoder.decode(c.later, start + c.after, keys);
        decoder.decode("", start + c.after, keys);
        EXPECT_EQ(keys, c.keys) << c.name;
        EXPECT_FALSE(decoder.waiting()) << c.name;
    }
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
