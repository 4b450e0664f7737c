// The real `stars` in a window of its own Xvfb server with a pseudo-terminal as
// the console. Redirected input and no display at all are rows of the fault
// matrix (tests/reliability/stars_matrix_test.cpp).
#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <sstream>
#include <thread>

#include "child_process.hpp"
#include "star_field_caption.hpp"
#include "stars/star_field_icon.hpp"
#include "temp_directory.hpp"
#include "weston_server.hpp"
#include "window_damage.hpp"
#include "window_manager.hpp"
#include "xvfb_server.hpp"

namespace {

using namespace std::chrono_literals;
using stars_test::Screenshot;
using stars_test::XvfbServer;

const std::string stars_program = STARS_PROGRAM;
const std::string x_window_tool = X_WINDOW_TOOL;
const std::string desktop_entry = DESKTOP_ENTRY;

// Where the centre of screen pixel (column, row) lands in the window: the
// 320 x 200 screen fills the largest centred 4:3 area, so a pixel is 1.2 times
// taller than wide.
struct ScreenToWindow {
    explicit ScreenToWindow(const Screenshot& shot) {
        const bool wide = shot.width * 3 > shot.height * 4;
        width = wide ? shot.height * 4 / 3 : shot.width;
        height = wide ? shot.height : shot.width * 3 / 4;
        left = (shot.width - width) / 2;
        top = (shot.height - height) / 2;
    }
    [[nodiscard]] int x(int column) const { return left + (2 * column + 1) * width / 640; }
    [[nodiscard]] int y(int row) const { return top + (2 * row + 1) * height / 400; }
    int left = 0, top = 0, width = 0, height = 0;
};

bool shows_caption(const Screenshot& shot) {
    return stars_test::shows_caption(shot, ScreenToWindow(shot));
}

int lit_stars(const Screenshot& shot) {
    const ScreenToWindow at(shot);
    int lit = 0;
    for (int row = 0; row < 200; ++row) {
        for (int column = 0; column < 320; ++column) {
            const bool star = !stars_test::in_caption(column, row);
            lit += star && shot.is_white(at.x(column), at.y(row)) ? 1 : 0;
        }
    }
    return lit;
}

// Where the window's own area is on the screen, without a window manager's
// frame, and its size.
struct WindowArea {
    int x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const WindowArea&, const WindowArea&) = default;
};

std::ostream& operator<<(std::ostream& out, const WindowArea& area) {
    return out << area.width << " x " << area.height << " at " << area.x << "," << area.y;
}

std::optional<WindowArea> window_area(const XvfbServer& server, const std::string& window) {
    const std::optional<std::string> info =
        stars_test::shell_output("xwininfo -id " + window, server.environment(), 5s);
    if (!info) {
        return std::nullopt;
    }
    const auto field = [&](const std::string& name) -> std::optional<int> {
        const std::size_t at = info->find("  " + name + ": ");
        if (at == std::string::npos) {
            return std::nullopt;
        }
        return std::atoi(info->c_str() + at + name.size() + 4);
    };
    const auto x = field("Absolute upper-left X");
    const auto y = field("Absolute upper-left Y");
    const auto width = field("Width");
    const auto height = field("Height");
    if (!x || !y || !width || !height) {
        return std::nullopt;
    }
    return WindowArea{*x, *y, *width, *height};
}

class StarsWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* tool : {"Xvfb", "xdotool", "xwd", "convert", "xwininfo"}) {
            if (!stars_test::on_path(tool)) {
                GTEST_SKIP() << "the window tests need " << tool
                             << ", which is not installed (scripts/setup-debian installs it)";
            }
        }
        std::string why_not;
        server = XvfbServer::start(why_not);
        ASSERT_NE(server, nullptr) << why_not;
    }

    // `stars` on a pseudo-terminal, so that its keyboard is the window's, with
    // `settings` (NAME=value) in its environment; in `directory` when one is
    // given; run by `runner` (a command and its arguments, such as prlimit's)
    // when one is given.
    std::unique_ptr<test_support::PtySession> start_stars(
        const std::vector<std::string>& settings = {}, const std::string& directory = ".",
        const std::vector<std::string>& runner = {}) {
        std::vector<std::string> argv{
            "/usr/bin/env",      "-C", directory,         "-u",
            "WAYLAND_DISPLAY",   "-u", "SDL_VIDEODRIVER", "-u",
            "SDL_RENDER_DRIVER", "-u", "STARS_DEBUG",     "DISPLAY=" + server->display()};
        argv.insert(argv.end(), settings.begin(), settings.end());
        argv.insert(argv.end(), runner.begin(), runner.end());
        argv.push_back(stars_program);
        return std::make_unique<test_support::PtySession>(argv);
    }

    // Types "q". The window has the focus, so xdotool presses the key through
    // the XTEST extension; when the run ends and its window goes between the
    // press and the release, xdotool fails on the release and the server keeps
    // the key down (repeating it into the next window): the key is let go
    // here. A key typed before the window is mapped is lost on a loaded
    // machine: then it is typed again.
    void quit(test_support::PtySession& stars, const std::string& window) {
        run("xdotool type --window " + window + " q");
        std::optional<int> status = stars.wait_exit(3s);
        if (!status) {
            run("xdotool type --window " + window + " q");
            status = stars.wait_exit(10s);
        }
        run("xdotool keyup q");
        ASSERT_TRUE(status.has_value()) << "still running after q";
        EXPECT_EQ(*status, 0) << stars.output();
    }

    // The run may end, and the window go, before xdotool sends the key's
    // release, which it then reports as a failure: only the exit tells.
    void quit_by_q(const std::string& window) {
        (void)run("xdotool type --window " + window + " q");
    }

    // Whether the picture stands still for a moment.
    bool stands_still(const std::string& window) {
        std::this_thread::sleep_for(300ms);
        const std::optional<Screenshot> first = stars_test::take_screenshot(*server, window);
        std::this_thread::sleep_for(300ms);
        const std::optional<Screenshot> second = stars_test::take_screenshot(*server, window);
        EXPECT_TRUE(first && second) << "no screenshot";
        return first && second && first->rgb == second->rgb;
    }

    // Whether the window has `size` within a few seconds.
    bool takes_size(const std::string& window, stars_test::WindowSize size) {
        for (int tries = 0; tries < 50; ++tries) {
            if (stars_test::window_size(*server, window) == size) {
                return true;
            }
            std::this_thread::sleep_for(100ms);
        }
        return false;
    }

    // Whether the window's own area is `area` within a few seconds.
    bool takes_area(const std::string& window, const WindowArea& area) {
        for (int tries = 0; tries < 50; ++tries) {
            if (window_area(*server, window) == area) {
                return true;
            }
            std::this_thread::sleep_for(100ms);
        }
        return false;
    }

    bool run(const std::string& command) {
        return stars_test::shell_output(command, server->environment(), 10s).has_value();
    }

    // Under twm's pointer focus the server now and then has no focused window
    // when xdotool sends a key, and the key is lost: the window is given the
    // focus first.
    bool focus(const std::string& window) { return run("xdotool windowfocus --sync " + window); }

    // Alt+Enter, until the window takes `area`; after 5 s without the new
    // area it is pressed once more.
    bool toggle_full_screen_to(const std::string& window, const WindowArea& area) {
        for (int press = 0; press < 2; ++press) {
            if (!focus(window) || !run("xdotool key --window " + window + " alt+Return")) {
                return false;
            }
            if (takes_area(window, area)) {
                return true;
            }
        }
        return false;
    }

    // The window's picture once it shows the caption (the window is mapped
    // before it is first drawn); nothing when it never does.
    std::optional<Screenshot> picture_with_caption(const std::string& window) {
        const auto deadline = std::chrono::steady_clock::now() + 15s;
        while (std::chrono::steady_clock::now() < deadline) {
            std::optional<Screenshot> shot = stars_test::take_screenshot(*server, window);
            if (shot && shows_caption(*shot)) {
                return shot;
            }
            std::this_thread::sleep_for(100ms);
        }
        return std::nullopt;
    }

    // Whether the window is gone within a few seconds of the process's end.
    bool window_gone(const std::string& window) const {
        for (int tries = 0; tries < 50; ++tries) {
            if (!stars_test::window_exists(*server, window)) {
                return true;
            }
            std::this_thread::sleep_for(100ms);
        }
        return false;
    }

    std::unique_ptr<XvfbServer> server;
};

TEST_F(StarsWindow, ShowsCaptionAndStarsAndEndsOnKeysWithTheWindowGone) {
    auto stars = start_stars();
    const termios before = stars->terminal_settings();
    const std::optional<std::string> window = stars_test::find_window(*server, stars->pid(), 10s);
    ASSERT_TRUE(window.has_value()) << "no window; output: " << stars->output();

    const std::optional<Screenshot> shot = picture_with_caption(*window);
    ASSERT_TRUE(shot.has_value()) << "the caption never showed";
    EXPECT_GT(lit_stars(*shot), 5);
    // Hidden once the picture is out, not before, for the pointer costs the
    // first picture a search of the cursor themes.
    EXPECT_EQ(
        stars_test::shell_output(x_window_tool + " pointer " + *window, server->environment(), 10s),
        "hidden\n")
        << "the pointer shows over the star field";
    if (const char* keep = std::getenv("STARS_SCREENSHOT_PNG")) {
        run("xwd -silent -id " + *window + " | convert xwd:- png:" + keep);
    }

    // The count as keys of the main block and the keypad change it, and as Alt
    // and Ctrl with them (which a PC gives no character for) leave it. A count
    // of 0 stands still, 2 moves.
    const struct {
        const char* name;
        std::string xdotool;  // its command and the keys, typed or pressed in the window
        bool still;
    } steps[] = {
        {"25 + bring the count to 0", "type --delay 30 " + std::string(25, '+'), true},
        {"Alt and Ctrl with - leave it",
         "key alt+minus ctrl+minus alt+KP_Subtract ctrl+KP_Subtract", true},
        {"one - sets two stars moving", "key minus", false},
        {"Alt and Ctrl with + leave them moving", "key alt+plus ctrl+plus alt+KP_Add ctrl+KP_Add",
         false},
        {"keypad + brings the count back to 0", "key KP_Add", true},
        {"keypad - sets them moving", "key KP_Subtract", false},
        {"Alt+Q and Ctrl+Q do not quit", "key alt+q ctrl+q", false},
    };
    for (const auto& step : steps) {
        const std::size_t verb_end = step.xdotool.find(' ');
        ASSERT_TRUE(run("xdotool " + step.xdotool.substr(0, verb_end) + " --window " + *window +
                        step.xdotool.substr(verb_end)))
            << step.name;
        EXPECT_EQ(stands_still(*window), step.still) << step.name;
    }
    EXPECT_FALSE(stars->wait_exit(0ms).has_value()) << "ended before q";
    quit(*stars, *window);
    EXPECT_FALSE(stars_test::window_exists(*server, *window));
    EXPECT_TRUE(test_support::same_terminal_settings(before, stars->terminal_settings()));
    EXPECT_EQ(stars->output().find("Illegal"), std::string::npos) << stars->output();
}

// The close button ends the run with status 0, and so does the window's
// destruction by another client, whether either comes as soon as the window is
// there or once the caption shows: the window goes, the terminal is left as it
// was and nothing is reported, neither by the run-time nor by Xlib.
TEST_F(StarsWindow, ClosedOrDestroyedWindowEndsTheRunWithStatusZero) {
    struct Case {
        const char* name;
        const char* action;  // of x_window_tool, on the window's id
        bool once_drawn;
    };
    const Case cases[] = {
        {"close button at once", "close", false},
        {"close button once the caption shows", "close", true},
        {"destroyed at once", "destroy", false},
        {"destroyed once the caption shows", "destroy", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto stars = start_stars();
        const termios before = stars->terminal_settings();
        const std::optional<std::string> window =
            stars_test::find_window(*server, stars->pid(), 10s);
        ASSERT_TRUE(window.has_value()) << "no window; output: " << stars->output();
        if (c.once_drawn) {
            ASSERT_TRUE(picture_with_caption(*window).has_value()) << "the caption never showed";
        }
        ASSERT_TRUE(run(x_window_tool + " " + c.action + " " + *window));
        const std::optional<int> status = stars->wait_exit(10s);
        ASSERT_TRUE(status.has_value()) << "still running";
        EXPECT_EQ(*status, 0) << stars->output();
        EXPECT_TRUE(window_gone(*window));
        EXPECT_TRUE(test_support::same_terminal_settings(before, stars->terminal_settings()));
        EXPECT_EQ(stars->output(), "");
    }
}

// Whatever the window's shape, the picture fills the largest centred 4:3 area
// and the rest is black.
TEST_F(StarsWindow, AnyWindowSizeKeepsThePictureFourByThreeBetweenBlackBars) {
    auto stars = start_stars();
    const std::optional<std::string> window = stars_test::find_window(*server, stars->pid(), 10s);
    ASSERT_TRUE(window.has_value()) << "no window; output: " << stars->output();
    for (const stars_test::WindowSize size : {stars_test::WindowSize{1200, 500}, {700, 800}}) {
        SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
        // At the display's corner, so that the whole window is on the screen.
        ASSERT_TRUE(run("xdotool windowmove " + *window + " 0 0 windowsize " + *window + " " +
                        std::to_string(size.width) + " " + std::to_string(size.height)));
        ASSERT_TRUE(takes_size(*window, size));
        const std::optional<Screenshot> shot = picture_with_caption(*window);
        ASSERT_TRUE(shot.has_value()) << "the caption never showed where a 4:3 picture has it";
        ASSERT_EQ(shot->width, size.width);
        const ScreenToWindow at(*shot);
        EXPECT_TRUE(at.width == size.width || at.height == size.height);
        int lit_outside = 0;
        for (int y = 0; y < shot->height; ++y) {
            for (int x = 0; x < shot->width; ++x) {
                const bool inside =
                    x >= at.left && x < at.left + at.width && y >= at.top && y < at.top + at.height;
                lit_outside += !inside && !shot->is_black(x, y) ? 1 : 0;
            }
        }
        EXPECT_EQ(lit_outside, 0) << "the bars are not black";
    }
    quit_by_q(*window);
    EXPECT_EQ(stars->wait_exit(10s), 0);
}

// Alt+Enter takes the window to full screen and a second press brings it back
// where it was, at its windowed size, round trip after round trip: with an
// EWMH window manager (full screen on request), with twm (frames and title
// bars, no full screen of its own: the window covers the display itself, the
// frame beyond the display's edges) and without one. In full screen the
// window's own area is the whole screen and the screen shows nothing but the
// window: no title bar, no border. The picture stands still (count 0), so
// that the screen and the window can be held against each other; each time it
// is laid out for the size the window really has.
TEST_F(StarsWindow, AltEnterTogglesFullScreenAndBringsTheWindowBackWhereItWas) {
    struct Case {
        const char* name;
        std::optional<stars_test::WindowManagerKind> manager;
    };
    const Case cases[] = {
        {"no window manager", std::nullopt},
        {"openbox", stars_test::WindowManagerKind::openbox},
        {"twm", stars_test::WindowManagerKind::twm},
    };
    const WindowArea whole_screen{0, 0, 1280, 1024};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<stars_test::WindowManager> manager;
        if (c.manager) {
            std::string why_not;
            manager = stars_test::WindowManager::start(*server, why_not, *c.manager);
            ASSERT_NE(manager, nullptr) << why_not;
        }
        auto stars = start_stars();
        const std::optional<std::string> window =
            stars_test::find_window(*server, stars->pid(), 10s);
        ASSERT_TRUE(window.has_value()) << "no window; output: " << stars->output();
        ASSERT_TRUE(picture_with_caption(*window).has_value()) << "the caption never showed";
        const std::optional<WindowArea> windowed = window_area(*server, *window);
        ASSERT_TRUE(windowed.has_value());
        ASSERT_EQ(windowed->width, 640);
        ASSERT_EQ(windowed->height, 480);
        ASSERT_TRUE(
            run("xdotool type --delay 30 --window " + *window + " " + std::string(25, '+')));
        ASSERT_TRUE(stands_still(*window));
        for (int round_trip = 1; round_trip <= 3; ++round_trip) {
            SCOPED_TRACE("round trip " + std::to_string(round_trip));
            ASSERT_TRUE(toggle_full_screen_to(*window, whole_screen))
                << "full screen: " << window_area(*server, *window).value_or(WindowArea{});
            const std::optional<Screenshot> shot = picture_with_caption(*window);
            ASSERT_TRUE(shot.has_value()) << "the caption is not where the window's size puts it";
            const std::optional<Screenshot> screen = stars_test::take_screenshot(*server, "root");
            ASSERT_TRUE(screen.has_value());
            EXPECT_TRUE(screen->rgb == shot->rgb) << "the screen shows more than the window";

            ASSERT_TRUE(toggle_full_screen_to(*window, *windowed))
                << "back at " << window_area(*server, *window).value_or(WindowArea{}) << ", not at "
                << *windowed;
            ASSERT_TRUE(picture_with_caption(*window).has_value());
        }
        ASSERT_TRUE(focus(*window));
        quit(*stars, *window);
    }
}

// PrintScreen writes the picture the window shows, one pixel per screen pixel
// in the palette's exact colours, under the first free name of the working
// directory. The picture stands still meanwhile (count 0), so that the
// window's own pixels can be held against the file's.
TEST_F(StarsWindow, PrintScreenWritesTheScreenExactly) {
    const test_support::TempDirectory directory("stars-print-screen");
    auto stars = start_stars({}, directory.path());
    const std::optional<std::string> window = stars_test::find_window(*server, stars->pid(), 10s);
    ASSERT_TRUE(window.has_value()) << "no window; output: " << stars->output();
    ASSERT_TRUE(picture_with_caption(*window).has_value()) << "the caption never showed";
    ASSERT_TRUE(run("xdotool type --delay 30 --window " + *window + " " + std::string(25, '+')));
    ASSERT_TRUE(stands_still(*window));

    ASSERT_TRUE(run("xdotool key --window " + *window + " Print"));
    std::optional<Screenshot> file;
    for (int tries = 0; tries < 50 && !file; ++tries) {
        std::this_thread::sleep_for(100ms);
        file = stars_test::read_picture(directory / "stars-0001.png");
    }
    ASSERT_TRUE(file.has_value()) << "no stars-0001.png";
    ASSERT_EQ(file->width, 320);
    ASSERT_EQ(file->height, 200);
    const std::optional<Screenshot> shown = stars_test::take_screenshot(*server, *window);
    ASSERT_TRUE(shown.has_value());
    const ScreenToWindow at(*shown);
    int lit = 0;
    int differing = 0;
    for (int row = 0; row < 200; ++row) {
        for (int column = 0; column < 320; ++column) {
            const std::size_t i = (static_cast<std::size_t>(row) * 320 + column) * 3;
            const int red = file->rgb[i];
            const bool white = red == 255 && file->rgb[i + 1] == 255 && file->rgb[i + 2] == 255;
            const bool black = red == 0 && file->rgb[i + 1] == 0 && file->rgb[i + 2] == 0;
            ASSERT_TRUE(white || black) << "pixel " << column << "," << row;
            lit += white ? 1 : 0;
            const int x = at.x(column);
            const int y = at.y(row);
            differing += (white ? shown->is_white(x, y) : shown->is_black(x, y)) ? 0 : 1;
        }
    }
    EXPECT_EQ(differing, 0) << "pixels of the file differ from the window's";
    EXPECT_GT(lit, 150) << "the caption and the stars";

    ASSERT_TRUE(run("xdotool key --window " + *window + " Print"));
    bool second = false;
    for (int tries = 0; tries < 50 && !second; ++tries) {
        std::this_thread::sleep_for(100ms);
        second = std::filesystem::exists(directory / "stars-0002.png");
    }
    EXPECT_TRUE(second) << "the second screenshot did not take the next name";
    quit_by_q(*window);
    EXPECT_EQ(stars->wait_exit(10s), 0);
    EXPECT_EQ(stars->output(), "");
}

// A screenshot that cannot be written is one line on standard error, no part
// of the file is left, and the run goes on: the working directory gone, or
// the file beyond the file-size limit (whose signal would end the run).
TEST_F(StarsWindow, AScreenshotThatCannotBeWrittenIsOneLineAndTheRunGoesOn) {
    const struct {
        const char* name;
        bool directory_gone;
        std::vector<std::string> runner;
        std::string line;
    } cases[] = {
        {"the working directory gone",
         true,
         {},
         "stars: stars-0001.png: No such file or directory\r\n"},
        {"beyond the file-size limit",
         false,
         {"/usr/bin/prlimit", "--fsize=300"},
         "stars: stars-0001.png: File too large\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto directory = std::make_unique<test_support::TempDirectory>("stars-print-screen");
        auto stars = start_stars({}, directory->path(), c.runner);
        const std::optional<std::string> window =
            stars_test::find_window(*server, stars->pid(), 10s);
        ASSERT_TRUE(window.has_value()) << "no window; output: " << stars->output();
        if (c.directory_gone) {
            directory.reset();
        }
        ASSERT_TRUE(run("xdotool key --window " + *window + " Print"));
        EXPECT_TRUE(stars->read_until(c.line, 5s)) << stars->output();
        EXPECT_FALSE(stars->wait_exit(300ms).has_value()) << "the run ended";
        if (directory) {
            EXPECT_FALSE(std::filesystem::exists(*directory / "stars-0001.png")) << "a part left";
        }
        ASSERT_TRUE(picture_with_caption(*window).has_value());
        quit_by_q(*window);
        EXPECT_EQ(stars->wait_exit(10s), 0);
        EXPECT_EQ(stars->output(), c.line);
    }
}

// Only a change is drawn: while the stars fly, their few pixels at the
// display's rate; a still picture (after 25 "+") not at all; a resize the
// whole window once.
TEST_F(StarsWindow, DrawsWhatChangedAndNothingForAStillPicture) {
    auto stars = start_stars();
    const std::optional<std::string> window = stars_test::find_window(*server, stars->pid(), 10s);
    ASSERT_TRUE(window.has_value()) << "no window; output: " << stars->output();
    ASSERT_TRUE(picture_with_caption(*window).has_value()) << "the caption never showed";
    const auto damage = stars_test::WindowDamage::watch(server->display(), *window);
    ASSERT_NE(damage, nullptr) << "no DAMAGE extension on the X server";

    const stars_test::WindowDamage::Drawn flying = damage->count_for(500ms);
    EXPECT_GT(flying.rectangles, 10);
    EXPECT_LT(flying.largest_area, 640L * 480L / 8) << "the changes, not the whole window";

    ASSERT_TRUE(run("xdotool type --delay 30 --window " + *window + " " + std::string(25, '+')));
    std::this_thread::sleep_for(300ms);
    damage->clear();
    EXPECT_EQ(damage->count_for(1s).rectangles, 0) << "the still picture was drawn again";

    ASSERT_TRUE(run("xdotool windowsize " + *window + " 800 500"));
    EXPECT_GE(damage->count_for(500ms).largest_area, 800L * 500L) << "not drawn whole";
    EXPECT_EQ(damage->count_for(500ms).rectangles, 0) << "drawn again after the resize";
    const std::optional<Screenshot> resized = stars_test::take_screenshot(*server, *window);
    ASSERT_TRUE(resized.has_value());
    EXPECT_EQ(resized->width, 800);
    EXPECT_TRUE(shows_caption(*resized));
    quit(*stars, *window);
}

// The way of drawing: our own scale where no GPU is there to render on (so
// always under Xvfb, which renders for no client directly), or the SDL
// renderer that the user names.
// The choice is told on standard error with STARS_DEBUG only.
TEST_F(StarsWindow, DrawsTheWayChosenAndTellsItOnlyWhenAsked) {
    struct Case {
        std::vector<std::string> settings;
        std::string told;  // empty: nothing
    };
    const Case cases[] = {
        {{"STARS_DEBUG=1"}, "stars: drawing in software: no GPU ("},
        {{"STARS_DEBUG=1", "SDL_RENDER_DRIVER=software"},
         "stars: drawing in software: SDL_RENDER_DRIVER=software"},
        {{"STARS_DEBUG=1", "SDL_RENDER_DRIVER=opengl"},
         "stars: drawing with SDL's opengl renderer"},
        {{"SDL_RENDER_DRIVER=opengl"}, ""},
        {{}, ""},
    };
    for (const Case& c : cases) {
        std::string what;
        for (const std::string& setting : c.settings) {
            what += setting + " ";
        }
        SCOPED_TRACE(what);
        auto stars = start_stars(c.settings);
        const std::optional<std::string> window =
            stars_test::find_window(*server, stars->pid(), 10s);
        ASSERT_TRUE(window.has_value()) << "no window; output: " << stars->output();
        const std::optional<Screenshot> shot = picture_with_caption(*window);
        ASSERT_TRUE(shot.has_value()) << "the caption never showed";
        EXPECT_GT(lit_stars(*shot), 5);
        if (!c.told.empty()) {
            EXPECT_TRUE(stars->read_until(c.told, 5s)) << stars->output();
        }
        quit(*stars, *window);
        stars->read_for(100ms);
        const std::size_t told = stars->output().find("stars: drawing");
        EXPECT_EQ(told == std::string::npos, c.told.empty()) << stars->output();
        if (told != std::string::npos) {
            EXPECT_EQ(stars->output().find("stars: drawing", told + 1), std::string::npos)
                << "told more than once";
        }
    }
}

// The value of `key` in the desktop entry the package installs.
std::string desktop_entry_value(const std::string& key) {
    std::ifstream entry(desktop_entry);
    std::string line;
    while (std::getline(entry, line)) {
        if (line.starts_with(key + "=")) {
            return line.substr(key.size() + 1);
        }
    }
    return "";
}

// The numbers of a 32-bit CARDINAL property as xprop prints them with the
// format "=$0+": "NAME=1, 2, 3".
std::vector<std::uint32_t> cardinals(const std::string& printed) {
    std::vector<std::uint32_t> numbers;
    std::istringstream text(printed.substr(printed.find('=') + 1));
    std::string number;
    while (std::getline(text, number, ',')) {
        numbers.push_back(static_cast<std::uint32_t>(std::stoul(number)));
    }
    return numbers;
}

// The window's icon is the star field's own, pixel for pixel as the package's
// icon files are drawn, and its class is the desktop entry's StartupWMClass,
// so that task bars and Alt-Tab find the entry and show the icon.
TEST_F(StarsWindow, TheWindowHasTheStarFieldIconAndTheDesktopEntrysClass) {
    if (!stars_test::on_path("xprop")) {
        GTEST_SKIP() << "xprop is not installed (scripts/setup-debian installs x11-utils)";
    }
    auto stars = start_stars();
    const std::optional<std::string> window = stars_test::find_window(*server, stars->pid(), 10s);
    ASSERT_TRUE(window.has_value()) << "no window; output: " << stars->output();
    ASSERT_TRUE(picture_with_caption(*window).has_value()) << "the caption never showed";

    const std::string wm_class = desktop_entry_value("StartupWMClass");
    ASSERT_EQ(wm_class, "stars");
    const std::optional<std::string> class_hint = stars_test::shell_output(
        "xprop -id " + *window + " -notype WM_CLASS", server->environment(), 10s);
    ASSERT_TRUE(class_hint.has_value());
    EXPECT_EQ(*class_hint, "WM_CLASS = \"" + wm_class + "\", \"" + wm_class + "\"\n");

    const std::optional<std::string> printed =
        stars_test::shell_output("xprop -id " + *window +
                                     " -notype -f _NET_WM_ICON 32c '=$0+' "
                                     "_NET_WM_ICON",
                                 server->environment(), 10s);
    ASSERT_TRUE(printed.has_value());
    ASSERT_NE(printed->find('='), std::string::npos) << "no icon: " << *printed;
    const std::vector<std::uint32_t> icon = cardinals(*printed);
    // Width, height, then one ARGB number per pixel, row by row.
    constexpr std::size_t side = 64;
    constexpr std::size_t pixels = side * side;
    ASSERT_EQ(icon.size(), 2 + pixels);
    EXPECT_EQ(icon[0], 64U);
    EXPECT_EQ(icon[1], 64U);
    const std::vector<std::uint8_t> drawn = stars::StarFieldIcon().rgba(64);
    int differing = 0;
    int lit = 0;
    for (std::size_t i = 0; i < pixels; ++i) {
        const std::uint8_t* rgba = &drawn[i * 4];
        const std::uint32_t argb = std::uint32_t{rgba[3]} << 24U | std::uint32_t{rgba[0]} << 16U |
                                   std::uint32_t{rgba[1]} << 8U | rgba[2];
        differing += icon[2 + i] != argb ? 1 : 0;
        lit += rgba[0] > 128 && rgba[3] == 255 ? 1 : 0;
    }
    EXPECT_EQ(differing, 0) << "pixels unlike the drawn icon";
    EXPECT_GT(lit, 20) << "the drawn icon shows no stars";
    // The corners are outside the rounded square.
    EXPECT_EQ(icon[2] >> 24U, 0U);
    quit_by_q(*window);
    EXPECT_EQ(stars->wait_exit(10s), 0);
}

// On Wayland the app id is the desktop entry's id as well, which is how the
// compositor finds the entry and its icon: as the window library asks for it
// (WAYLAND_DEBUG shows the requests), in a Weston of the test's own.
TEST(StarsWindowOnWayland, TheAppIdIsTheDesktopEntrysId) {
    for (const char* tool : {"weston", "Xvfb"}) {
        if (!stars_test::on_path(tool)) {
            GTEST_SKIP() << tool << " is not installed (scripts/setup-debian installs it)";
        }
    }
    std::string why_not;
    const auto weston =
        stars_test::WestonServer::start(why_not, stars_test::WestonBackend::nested_in_xvfb);
    ASSERT_NE(weston, nullptr) << why_not;
    std::vector<std::string> argv{"/usr/bin/env", "-i"};
    for (const std::string& entry : weston->environment()) {
        argv.push_back(entry);
    }
    argv.emplace_back("WAYLAND_DEBUG=1");
    argv.push_back(stars_program);
    test_support::PtySession stars(argv);
    const std::string id = std::filesystem::path(desktop_entry).stem();
    ASSERT_EQ(id, "stars");
    EXPECT_TRUE(stars.read_until(".set_app_id(\"" + id + "\")", 10s))
        << stars.output().substr(0, 4000);
    stars.send_signal(SIGTERM);
    EXPECT_TRUE(stars.wait_exit(10s).has_value()) << "still running after SIGTERM";
}

// The window opens at the largest multiple of 320 x 240 within about two
// thirds of the screen's height, and at 640 x 480 at least where that fits
// with the frame: the frame the window manager tells (openbox's, 25 px high,
// leaves room on a screen 520 px high), else an allowance of 50 px (which
// does not). The picture fills it.
TEST_F(StarsWindow, TheFirstWindowSizeFollowsTheScreenAndTheFrame) {
    struct Case {
        const char* screen;
        bool openbox;
        stars_test::WindowSize size;
    };
    const Case cases[] = {
        {"3840x2160x24", false, {1920, 1440}},
        {"800x600x24", false, {640, 480}},
        {"800x520x24", true, {640, 480}},
        {"800x520x24", false, {320, 240}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.screen) + (c.openbox ? " with openbox" : ""));
        std::string why_not;
        server.reset();
        server = XvfbServer::start(why_not, c.screen);
        ASSERT_NE(server, nullptr) << why_not;
        std::unique_ptr<stars_test::WindowManager> manager;
        if (c.openbox) {
            manager = stars_test::WindowManager::start(*server, why_not);
            ASSERT_NE(manager, nullptr) << why_not;
        }
        auto stars = start_stars();
        const std::optional<std::string> window =
            stars_test::find_window(*server, stars->pid(), 10s);
        ASSERT_TRUE(window.has_value()) << "no window; output: " << stars->output();
        const auto opened = [&] {
            const auto size = stars_test::window_size(*server, *window);
            return size ? std::to_string(size->width) + " x " + std::to_string(size->height) : "";
        };
        ASSERT_TRUE(takes_size(*window, c.size)) << "opened at " << opened();
        // At 320 x 240 a screen pixel is 1.2 window rows high, smoothed grey:
        // no pure white to find the caption by.
        if (c.size.width >= 640) {
            const std::optional<Screenshot> shot = picture_with_caption(*window);
            ASSERT_TRUE(shot.has_value()) << "the caption never showed";
            EXPECT_EQ(shot->width, c.size.width);
            EXPECT_GT(lit_stars(*shot), 5);
        }
        quit_by_q(*window);
        EXPECT_EQ(stars->wait_exit(10s), 0);
    }
}

}  // namespace
