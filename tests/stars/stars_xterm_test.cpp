// The real `stars` drawing in a terminal: in an xterm started as a VT340
// under Xvfb (sixel images, at its default 80 x 24 too, and on a background
// that is not pure black), and in GNU screen inside an xterm (no erase in the
// background colour, no alternate screen).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "child_process.hpp"
#include "platform/terminal/layout.hpp"
#include "star_field_caption.hpp"
#include "temp_directory.hpp"
#include "terminal_run.hpp"
#include "xvfb_server.hpp"

namespace {

using namespace std::chrono_literals;
using stars_test::eventually;
using stars_test::read_file;
using stars_test::stars_program;

// An xterm that draws sixel images, as a VT340 did, on a private X server.
class StarsInXterm : public ::testing::Test {
  protected:
    static constexpr int columns = 200;
    static constexpr int rows = 75;
    static constexpr int border_px = 2;  // xterm's inner border, on each side

    void SetUp() override {
        for (const char* tool : {"Xvfb", "xterm", "xdotool", "xwd", "convert"}) {
            if (!stars_test::on_path(tool)) {
                GTEST_SKIP() << "the xterm test needs " << tool << " (scripts/setup-debian)";
            }
        }
        std::string why_not;
        server_ = stars_test::XvfbServer::start(why_not);
        ASSERT_NE(server_, nullptr) << why_not;
    }

    std::unique_ptr<stars_test::XvfbServer> server_;
    test_support::TempDirectory directory_{"stars-xterm"};
};

// Where the centre of screen pixel (column, row) lands in the xterm window.
struct ScreenInXterm {
    ScreenInXterm(const platform::PixelLayout& l, int text_area_px)
        : layout(l), border(text_area_px) {}
    [[nodiscard]] int x(int column) const {
        return border + layout.left * layout.cell_width_px + layout.offset_x_px +
               column * layout.scale + layout.scale / 2;
    }
    // The middle of the picture rows that show screen row `row`: those from
    // the first whose row, scaled down, is `row` (1.2 rows for each at a
    // scale of 1: one row or two).
    [[nodiscard]] int y(int row) const {
        const auto first = [this](int r) { return (r * layout.picture_height_px() + 199) / 200; };
        return border + layout.top * layout.cell_height_px + layout.offset_y_px +
               (first(row) + first(row + 1) - 1) / 2;
    }
    platform::PixelLayout layout;
    int border;  // where the text area begins, across and down
};

// An xterm of `columns` x `rows` cells (and `options`) running `stars` in
// its terminal display; the window, once it shows the caption in pixels where
// the pixel layout puts it.
struct XtermShowingStars {
    std::unique_ptr<test_support::PtySession> xterm;
    std::string window;
    stars_test::Screenshot shot;
    std::optional<ScreenInXterm> at;
};

XtermShowingStars start_xterm(const stars_test::XvfbServer& server, int columns, int rows,
                              int border_px, const std::vector<std::string>& options,
                              const std::string& status_file) {
    std::vector<std::string> argv = {"/usr/bin/env"};
    for (const std::string& entry : server.environment()) {
        argv.push_back(entry);
    }
    argv.insert(argv.end(), {"xterm", "-ti", "vt340", "-geometry",
                             std::to_string(columns) + "x" + std::to_string(rows), "-b",
                             std::to_string(border_px), "-xrm", "XTerm*allowSendEvents: true"});
    argv.insert(argv.end(), options.begin(), options.end());
    // The window is forced away: the terminal draws although X is there.
    argv.insert(argv.end(),
                {"-e", "/bin/sh", "-c", "STARS_DISPLAY=terminal \"$0\"; echo $? > \"$1\"",
                 stars_program, status_file});
    XtermShowingStars run;
    run.xterm = std::make_unique<test_support::PtySession>(argv);
    const std::optional<std::string> window =
        stars_test::find_window(server, run.xterm->pid(), 15s);
    if (!window) {
        ADD_FAILURE() << "no xterm window";
        return run;
    }
    run.window = *window;
    const bool caption_shown = eventually(
        [&] {
            const auto shot = stars_test::take_screenshot(server, run.window);
            if (!shot) {
                return false;
            }
            run.shot = *shot;
            const int cell_width = (shot->width - 2 * border_px) / columns;
            const int cell_height = (shot->height - 2 * border_px) / rows;
            const auto layout =
                platform::lay_out_pixels({columns, rows, cell_width * columns, cell_height * rows});
            if (!layout) {
                return false;
            }
            // The text area lies centred in the window, inside xterm's inner
            // border and the window's own frame.
            run.at.emplace(*layout, (shot->width - cell_width * columns) / 2);
            return stars_test::shows_caption(*shot, *run.at);
        },
        15s);
    if (!caption_shown) {
        ADD_FAILURE() << "the sixel caption never showed";
        run.at.reset();
    }
    if (const char* keep = std::getenv("STARS_SCREENSHOT_PNG")) {
        (void)stars_test::shell_output(
            "xwd -silent -id " + run.window + " | convert xwd:- png:" + keep + "-" +
                std::to_string(columns) + "x" + std::to_string(rows) + ".png",
            server.environment(), 10s);
    }
    return run;
}

// The stars of `run` move, and "q" typed into its window ends the run with 0.
void expect_moving_until_q(const stars_test::XvfbServer& server, const XtermShowingStars& run,
                           const std::string& status_file) {
    const std::vector<std::uint8_t> first = run.shot.rgb;
    EXPECT_TRUE(eventually(
        [&] {
            const auto later = stars_test::take_screenshot(server, run.window);
            return later && later->rgb != first;
        },
        3s))
        << "the stars stand still";
    ASSERT_TRUE(stars_test::shell_output("xdotool type --window " + run.window + " q",
                                         server.environment(), 10s));
    ASSERT_TRUE(eventually([&] { return !read_file(status_file).empty(); }))
        << "still running after q";
    EXPECT_EQ(read_file(status_file), "0\n");
}

TEST_F(StarsInXterm, SixelPictureAppearsMovesAndQEndsTheRun) {
    const std::string status_file = directory_ / "status";
    const XtermShowingStars run = start_xterm(*server_, columns, rows, border_px, {}, status_file);
    ASSERT_TRUE(run.at.has_value());
    EXPECT_GE(run.at->layout.scale, 2) << "the picture is not enlarged";
    expect_moving_until_q(*server_, run, status_file);
}

// GNU screen with its defaults, inside an xterm of black on white: no
// erase in the background colour, no alternate screen. The picture is black
// all the same, every cell painted; after "q" the window is clean and the
// cursor at the top left, although the alternate screen was never had.
TEST_F(StarsInXterm, UnderGnuScreenThePictureIsBlackAndQLeavesTheCursorAtTheTopLeft) {
    if (!stars_test::on_path("screen")) {
        GTEST_SKIP() << "the screen test needs GNU screen (scripts/setup-debian)";
    }
    const std::string sockets = directory_ / "screens";
    std::filesystem::create_directory(sockets);
    std::filesystem::permissions(sockets, std::filesystem::perms::owner_all);
    constexpr int shown_columns = 80;
    constexpr int shown_rows = 25;
    std::vector<std::string> argv = {"/usr/bin/env"};
    for (const std::string& entry : server_->environment()) {
        argv.push_back(entry);
    }
    argv.insert(argv.end(), {"SCREENDIR=" + sockets,
                             "LANG=C.UTF-8",
                             "STARS_DISPLAY=terminal",
                             "xterm",
                             "-geometry",
                             std::to_string(shown_columns) + "x" + std::to_string(shown_rows),
                             "-b",
                             std::to_string(border_px),
                             "-fg",
                             "black",
                             "-bg",
                             "white",
                             "-fa",
                             "Monospace",
                             "-fs",
                             "8",
                             "-xrm",
                             "XTerm*allowSendEvents: true",
                             "-e",
                             "screen",
                             "-c",
                             "/dev/null",
                             "/bin/sh",
                             "-c",
                             "\"$0\"; sleep 60",
                             stars_program});
    test_support::PtySession xterm(argv);
    const std::optional<std::string> window = stars_test::find_window(*server_, xterm.pid(), 15s);
    ASSERT_TRUE(window.has_value()) << "no xterm window";
    const auto keep = [&](const char* name) {
        if (const char* dir = std::getenv("STARS_SCREENSHOT_DIR")) {
            (void)stars_test::shell_output(
                "xwd -silent -id " + *window + " | convert xwd:- png:" + dir + "/" + name + ".png",
                server_->environment(), 10s);
        }
    };
    // The window's pixels within its X border (one pixel, in the picture).
    const auto each_inner_pixel = [](const stars_test::Screenshot& shot, auto look) {
        for (int y = 1; y < shot.height - 1; ++y) {
            for (int x = 1; x < shot.width - 1; ++x) {
                if (!look(x, y)) {
                    return false;
                }
            }
        }
        return true;
    };
    const auto black_share = [&](const stars_test::Screenshot& shot) {
        long black = 0;
        long all = 0;
        each_inner_pixel(shot, [&](int x, int y) {
            black += shot.is_black(x, y) ? 1 : 0;
            ++all;
            return true;
        });
        return static_cast<double>(black) / static_cast<double>(all);
    };
    // At 80 x 25 the picture takes the columns from 6 on: no star ever
    // reaches the five columns left of it, which are black only when every
    // cell is painted, not where stars have left trails.
    const auto margin_black = [&](const stars_test::Screenshot& shot) {
        const int cell_width = (shot.width - 2 * border_px) / shown_columns;
        for (int y = 2 * border_px; y < shot.height - 2 * border_px; ++y) {
            for (int x = 2 * border_px; x < border_px + 5 * cell_width; ++x) {
                if (!shot.is_black(x, y)) {
                    return false;
                }
            }
        }
        return true;
    };
    std::optional<stars_test::Screenshot> shot;
    const bool black = eventually(
        [&] {
            shot = stars_test::take_screenshot(*server_, *window);
            return shot && margin_black(*shot) && black_share(*shot) > 0.9;
        },
        8s);
    keep("screen-running");
    ASSERT_TRUE(shot.has_value());
    EXPECT_TRUE(black) << "the field is not black: " << black_share(*shot) << " of it";

    ASSERT_TRUE(stars_test::shell_output("xdotool type --window " + *window + " q",
                                         server_->environment(), 10s));
    const int cell_width = (shot->width - 2 * border_px) / shown_columns;
    const int cell_height = (shot->height - 2 * border_px) / shown_rows;
    // Dark pixels only in the top left cell, the cursor's; some there.
    const auto cursor_alone_at_top_left = [&](const stars_test::Screenshot& after) {
        bool in_cell = false;
        const bool elsewhere_white = each_inner_pixel(after, [&](int x, int y) {
            if (after.is_white(x, y)) {
                return true;
            }
            in_cell = true;
            return x < 2 * border_px + cell_width && y < 2 * border_px + cell_height;
        });
        return elsewhere_white && in_cell;
    };
    const bool clean = eventually(
        [&] {
            shot = stars_test::take_screenshot(*server_, *window);
            return shot && cursor_alone_at_top_left(*shot);
        },
        8s);
    keep("screen-after-q");
    EXPECT_TRUE(clean) << "after q the window is not clean with the cursor at the top left";
    // The session's shell sleeps on after the run, so that its window can be
    // looked at: the session is quit, not left to outlive the test.
    (void)stars_test::shell_output("SCREENDIR='" + sockets + "' screen -X quit",
                                   server_->environment(), 10s);
}

// A VT340 xterm at its own default size: 80 x 24 cells of 6 x 13 pixels, 23
// rows free, of which the 240 pixel rows of the picture take 19. A cell height
// that shares no factor with the six-pixel sixel band still gets pixels.
TEST_F(StarsInXterm, TheDefaultEightyByTwentyFourGetsSixel) {
    const std::string status_file = directory_ / "status";
    const XtermShowingStars run = start_xterm(*server_, 80, 24, border_px, {}, status_file);
    ASSERT_TRUE(run.at.has_value()) << "no picture in pixels (braille instead?)";
    EXPECT_EQ(run.at->layout.cell_height_px, 13);
    EXPECT_EQ(run.at->layout.scale, 1);
    expect_moving_until_q(*server_, run, status_file);
}

// A terminal whose black is not pure black, as konsole's #232627: the pure
// black that the picture's images paint is exactly the 4:3 picture, with the
// terminal's own black all around it.
TEST_F(StarsInXterm, OnAGreyBackgroundThePicturesBoxIsThePictureAlone) {
    const std::string status_file = directory_ / "status";
    const XtermShowingStars run =
        start_xterm(*server_, columns, rows, border_px,
                    {"-bg", "#232627", "-xrm", "XTerm*color0: #232627"}, status_file);
    ASSERT_TRUE(run.at.has_value());
    const ScreenInXterm& at = *run.at;
    const int left = at.border + at.layout.left * at.layout.cell_width_px + at.layout.offset_x_px;
    const int top = at.border + at.layout.top * at.layout.cell_height_px + at.layout.offset_y_px;
    // The text area: the window's frame and xterm's inner border are not the
    // terminal's cells.
    const int area_right = at.border + columns * at.layout.cell_width_px;
    const int area_bottom = at.border + rows * at.layout.cell_height_px;
    // Every tile is sent at once after the screen is cleared; give the
    // terminal a moment to draw them all.
    std::optional<stars_test::Screenshot> shot;
    int box_left = 0;
    int box_top = 0;
    int box_right = 0;
    int box_bottom = 0;
    const bool whole = eventually(
        [&] {
            shot = stars_test::take_screenshot(*server_, run.window);
            if (!shot) {
                return false;
            }
            box_left = shot->width;
            box_top = shot->height;
            box_right = box_bottom = -1;
            for (int y = at.border; y < area_bottom; ++y) {
                for (int x = at.border; x < area_right; ++x) {
                    const std::size_t i = (static_cast<std::size_t>(y) * shot->width + x) * 3;
                    if (shot->rgb[i] == 0 && shot->rgb[i + 1] == 0 && shot->rgb[i + 2] == 0) {
                        box_left = std::min(box_left, x);
                        box_top = std::min(box_top, y);
                        box_right = std::max(box_right, x + 1);
                        box_bottom = std::max(box_bottom, y + 1);
                    }
                }
            }
            return box_left == left && box_top == top;
        },
        5s);
    EXPECT_TRUE(whole) << "pure black from " << box_left << ", " << box_top << ", the picture from "
                       << left << ", " << top;
    EXPECT_EQ(box_right, left + at.layout.picture_width_px());
    EXPECT_EQ(box_bottom, top + at.layout.picture_height_px());
    ASSERT_TRUE(shot.has_value());
    const std::size_t outside = (static_cast<std::size_t>(top - 1) * shot->width + left - 1) * 3;
    EXPECT_EQ(std::vector<int>(shot->rgb.begin() + static_cast<long>(outside),
                               shot->rgb.begin() + static_cast<long>(outside) + 3),
              (std::vector<int>{0x23, 0x26, 0x27}))
        << "the terminal's own black beside the picture";
    ASSERT_TRUE(stars_test::shell_output("xdotool type --window " + run.window + " q",
                                         server_->environment(), 10s));
    ASSERT_TRUE(eventually([&] { return !read_file(status_file).empty(); }));
}

}  // namespace
