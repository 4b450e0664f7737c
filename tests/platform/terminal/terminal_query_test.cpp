// What the terminal's answers say, and which display is chosen.
#include "platform/terminal/terminal_query.hpp"

#include <gtest/gtest.h>

#include "platform/terminal/display_choice.hpp"

namespace {

using platform::DisplayKind;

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

TEST(DisplayChoice, WindowThenTerminalThenNoneAndWhatForcingDoes) {
    struct Case {
        const char* name;
        std::optional<std::string_view> forced;
        DisplayKind kind;
        bool window_usable, output_is_terminal;
        bool complains;
        bool window_asked;
    };
    const Case cases[] = {
        {"a desktop", std::nullopt, DisplayKind::window, true, true, false, true},
        {"SSH or a console", std::nullopt, DisplayKind::terminal, false, true, false, true},
        {"a pipe under cron", std::nullopt, DisplayKind::none, false, false, false, true},
        {"empty is unset", "", DisplayKind::terminal, false, true, false, true},
        {"terminal forced on a desktop", "terminal", DisplayKind::terminal, true, true, false,
         false},
        {"terminal forced into a pipe", "terminal", DisplayKind::none, true, false, true, false},
        // The window's own refusal says why, at the mode set.
        {"window forced on a terminal without one", "window", DisplayKind::none, false, true, false,
         true},
        {"window forced and there", "window", DisplayKind::window, true, false, false, true},
        {"a value that names nothing", "sixel", DisplayKind::none, true, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool asked = false;
        const platform::DisplayChoice choice = platform::choose_display(
            c.forced,
            [&] {
                asked = true;
                return c.window_usable;
            },
            c.output_is_terminal);
        EXPECT_EQ(choice.kind, c.kind);
        EXPECT_EQ(!choice.complaint.empty(), c.complains) << choice.complaint;
        EXPECT_EQ(asked, c.window_asked) << "the window library started for nothing";
        if (c.complains) {
            EXPECT_TRUE(choice.complaint.starts_with("stars: STARS_DISPLAY=")) << choice.complaint;
        }
    }
}

}  // namespace
