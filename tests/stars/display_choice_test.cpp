// Which display the star field draws on: the window, the terminal or none, and
// what STARS_DISPLAY forces.
#include "stars/display_choice.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace {

using stars::DisplayKind;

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
        const stars::DisplayChoice choice = stars::choose_display(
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
            EXPECT_TRUE(choice.complaint.starts_with("STARS_DISPLAY=")) << choice.complaint;
        }
    }
}

}  // namespace
