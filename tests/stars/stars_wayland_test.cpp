// The real `stars` on Wayland alone (DISPLAY unset): in a Weston nested in an
// Xvfb of the test's own, whose screenshot is the compositor's picture, in
// every way of drawing; and in a headless Weston without a seat, whose start
// crashes the window library: then the terminal display, or error 5.
#include <gtest/gtest.h>

#include <thread>

#include "child_process.hpp"
#include "star_field_caption.hpp"
#include "weston_server.hpp"

namespace {

using namespace std::chrono_literals;
using stars_test::Screenshot;
using stars_test::WestonBackend;
using stars_test::WestonServer;

const std::string stars_program = STARS_PROGRAM;

// The kiosk shell shows the window over the whole 4:3 output: screen pixel
// (column, row) has its centre at these coordinates of the output.
struct ScreenToOutput {
    [[nodiscard]] static int x(int column) {
        return (2 * column + 1) * WestonServer::output_width_px / 640;
    }
    [[nodiscard]] static int y(int row) {
        return (2 * row + 1) * WestonServer::output_height_px / 400;
    }
};

std::unique_ptr<WestonServer> start_weston(WestonBackend backend, std::string& why_not) {
    for (const char* tool : {"weston", "Xvfb", "xwd", "convert"}) {
        if (!stars_test::on_path(tool)) {
            why_not = std::string("the Wayland tests need ") + tool +
                      ", which is not installed (scripts/setup-debian installs it)";
            return nullptr;
        }
    }
    return WestonServer::start(why_not, backend);
}

std::vector<std::string> stars_argv(const WestonServer& weston,
                                    const std::vector<std::string>& settings) {
    std::vector<std::string> argv{"/usr/bin/env", "-i"};
    for (const std::string& entry : weston.environment()) {
        argv.push_back(entry);
    }
    argv.insert(argv.end(), settings.begin(), settings.end());
    argv.push_back(stars_program);
    return argv;
}

// The output once it shows the caption; nothing when it never does.
std::optional<Screenshot> picture_with_caption(const WestonServer& weston) {
    const auto deadline = std::chrono::steady_clock::now() + 15s;
    while (std::chrono::steady_clock::now() < deadline) {
        std::optional<Screenshot> shot = weston.screenshot();
        if (shot && stars_test::shows_caption(*shot, ScreenToOutput{})) {
            return shot;
        }
        std::this_thread::sleep_for(100ms);
    }
    return std::nullopt;
}

// Every way of drawing shows the picture on Wayland: the program's own scale
// (chosen by the user, or because no GPU is there to render on, as always
// here) and SDL's renderer; and the window has its decorations,
// without the decoration library's complaint that it found no plugin.
TEST(StarsOnWayland, EveryWayOfDrawingShowsThePicture) {
    std::string why_not;
    const std::unique_ptr<WestonServer> weston =
        start_weston(WestonBackend::nested_in_xvfb, why_not);
    if (weston == nullptr && why_not.find("not installed") != std::string::npos) {
        GTEST_SKIP() << why_not;
    }
    ASSERT_NE(weston, nullptr) << why_not;
    const struct {
        const char* name;
        std::vector<std::string> settings;
    } cases[] = {
        {"no renderer named", {}},
        {"SDL_RENDER_DRIVER=software", {"SDL_RENDER_DRIVER=software"}},
        {"SDL_RENDER_DRIVER=opengl", {"SDL_RENDER_DRIVER=opengl"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test_support::PtySession stars(stars_argv(*weston, c.settings));
        const std::optional<Screenshot> shot = picture_with_caption(*weston);
        EXPECT_TRUE(shot.has_value()) << "no caption on the output: " << stars.output();
        stars.send_signal(SIGTERM);
        ASSERT_TRUE(stars.wait_exit(10s).has_value()) << "still running after SIGTERM";
        EXPECT_EQ(stars.output().find("No plugins found"), std::string::npos) << stars.output();
        EXPECT_EQ(stars.output().find("decorations"), std::string::npos) << stars.output();
    }
}

// A window that can show no picture is error 5 with the reason, never a run
// in an empty window: the program's own scale when the user refused SDL's
// texture behind the window surface, which is Wayland's only surface.
TEST(StarsOnWayland, AWindowWithoutASurfaceIsError5) {
    std::string why_not;
    const std::unique_ptr<WestonServer> weston =
        start_weston(WestonBackend::nested_in_xvfb, why_not);
    if (weston == nullptr && why_not.find("not installed") != std::string::npos) {
        GTEST_SKIP() << why_not;
    }
    ASSERT_NE(weston, nullptr) << why_not;
    std::vector<std::string> environment = weston->environment();
    environment.emplace_back("SDL_RENDER_DRIVER=software");
    environment.emplace_back("SDL_FRAMEBUFFER_ACCELERATION=0");
    const test_support::RunResult result = test_support::run_program({.argv = {stars_program},
                                                                      .environment = environment,
                                                                      .capture_errors = true,
                                                                      .timeout = 10s});
    EXPECT_FALSE(result.timed_out) << "still running in a window without a picture";
    EXPECT_EQ(result.exit_status, 1) << result.errors;
    EXPECT_NE(result.output.find("Illegal function call in module STARS"), std::string::npos)
        << result.output;
    EXPECT_EQ(result.errors, "stars: the window has no surface to draw on\n");
}

// A compositor without a seat crashes the window library as it starts: the
// check survives it, and the run goes to the terminal, or without one is
// error 5 with the reason on standard error.
TEST(StarsOnWayland, ACompositorWithoutASeatGivesTheTerminalOrError5) {
    std::string why_not;
    const std::unique_ptr<WestonServer> weston =
        start_weston(WestonBackend::headless_without_seat, why_not);
    if (weston == nullptr && why_not.find("not installed") != std::string::npos) {
        GTEST_SKIP() << why_not;
    }
    ASSERT_NE(weston, nullptr) << why_not;
    {
        SCOPED_TRACE("standard output a pipe");
        const test_support::RunResult result =
            test_support::run_program({.argv = {stars_program},
                                       .environment = weston->environment(),
                                       .capture_errors = true});
        EXPECT_EQ(result.signal, 0) << "killed by signal " << result.signal;
        EXPECT_EQ(result.exit_status, 1) << result.errors;
        EXPECT_NE(result.output.find("Illegal function call in module STARS"), std::string::npos)
            << result.output;
        EXPECT_NE(result.errors.find("stars: no graphical display (cannot open WAYLAND_DISPLAY="),
                  std::string::npos)
            << result.errors;
        EXPECT_NE(result.errors.find("the window library crashed"), std::string::npos)
            << result.errors;
    }
    {
        SCOPED_TRACE("on a terminal");
        test_support::PtySession stars(stars_argv(*weston, {}));
        EXPECT_TRUE(stars.read_until("\x1B[?1049h", 10s)) << stars.output();
        stars.write("q");
        const std::optional<int> status = stars.wait_exit(10s);
        ASSERT_TRUE(status.has_value()) << "still running after q";
        EXPECT_EQ(*status, 0) << stars.output();
    }
}

}  // namespace
