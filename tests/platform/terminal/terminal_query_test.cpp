// What the terminal's answers say.
#include "platform/terminal/terminal_query.hpp"

#include <gtest/gtest.h>

namespace {

TEST(TerminalAnswers, ParsedFromWhatCameBack) {
    struct Case {
        const char* name;
        std::string bytes;
        bool answered, sixel, kitty;
        int width_px, height_px;
        std::optional<bool> cursor_shown, alternate_screen;
        std::string other;
    };
    const Case cases[] = {
        {"a VT340: sixel", "\x1B[?63;1;2;4;6;9;15;16;22;28c", true, true, false, 0, 0, {}, {}, ""},
        {"a VT100 class 1 has no attributes", "\x1B[?1;2c", true, false, false, 0, 0, {}, {}, ""},
        {"class 64 without sixel", "\x1B[?64;1;2;6;22c", true, false, false, 0, 0, {}, {}, ""},
        {"kitty, its pixels, modes",
         "\x1B_Gi=31;OK\x1B\\\x1B[4;768;1024t\x1B[?25;1$y"
         "\x1B[?1049;2$y\x1B[?62;22c",
         true, false, true, 1024, 768, true, false, ""},
        {"a kitty error is no kitty",
         "\x1B_Gi=31;EINVAL:bad\x1B\\\x1B[?62c",
         true,
         false,
         false,
         0,
         0,
         {},
         {},
         ""},
        {"cursor hidden, mode unknown",
         "\x1B[?25;2$y\x1B[?1049;0$y\x1B[?65;4c",
         true,
         true,
         false,
         0,
         0,
         false,
         {},
         ""},
        {"keys typed before the answer are kept",
         "q\x1B[A\x1B[?62;4c+",
         true,
         true,
         false,
         0,
         0,
         {},
         {},
         "q\x1B[A+"},
        {"no answer yet", "\x1B[4;10;10t", false, false, false, 10, 10, {}, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const platform::TerminalReplies r = platform::parse_replies(c.bytes);
        EXPECT_EQ(r.answered, c.answered);
        EXPECT_EQ(r.sixel, c.sixel);
        EXPECT_EQ(r.kitty, c.kitty);
        EXPECT_EQ(r.width_px, c.width_px);
        EXPECT_EQ(r.height_px, c.height_px);
        EXPECT_EQ(r.cursor_shown, c.cursor_shown);
        EXPECT_EQ(r.alternate_screen, c.alternate_screen);
        EXPECT_EQ(r.other, c.other);
    }
}

// The Linux console answers the Device Attributes as a bare VT102 (as do
// some emulators); the answers of richer terminals are not taken for it.
TEST(TerminalAnswers, ABareVt102IsKnownByItsDeviceAttributes) {
    EXPECT_TRUE(platform::parse_replies("\x1B[?6c").vt102_only);
    for (const char* other : {"\x1B[?1;2c", "\x1B[?62;4c", "\x1B[?63;1;2;4;6;9;15;16;22;28c",
                              "\x1B[?6;4c", "\x1B[?65;1;9c"}) {
        EXPECT_FALSE(platform::parse_replies(other).vt102_only) << other + 1;
    }
}

}  // namespace

// A multiplexer's pane, told by its variables or its TERM; a terminal whose
// TERM merely contains the name is none.
TEST(TerminalAnswers, AMultiplexersPaneIsKnownByItsEnvironment) {
    struct Case {
        const char* tmux;
        const char* sty;
        const char* term;
        bool behind;
    };
    const Case cases[] = {
        {"/tmp/tmux-0/default,123,0", nullptr, "xterm-256color", true},
        {nullptr, "4321.pts-0.host", "xterm", true},
        {nullptr, nullptr, "screen", true},
        {nullptr, nullptr, "screen.xterm-256color", true},
        {nullptr, nullptr, "tmux-256color", true},
        {"", "", "xterm-256color", false},
        {nullptr, nullptr, "xterm-screen", false},
        {nullptr, nullptr, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.term != nullptr ? c.term : "no TERM");
        EXPECT_EQ(platform::behind_multiplexer(c.tmux, c.sty, c.term), c.behind);
    }
}
