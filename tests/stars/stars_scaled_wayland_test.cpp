// The real `stars` on a Wayland output of scale 2: Weston's x11 backend inside
// the test's own Xvfb, so that the output can be photographed at its own
// pixels. The window is drawn at those pixels, not at half of them and then
// enlarged by the compositor: each screen pixel is a sharp block of whole
// output pixels, where an enlarged picture has soft edges. SDL's renderer
// draws (SDL_RENDER_DRIVER=opengles2, llvmpipe under Xvfb).
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "child_process.hpp"
#include "silenced_start.hpp"
#include "temp_directory.hpp"
#include "wait_for_exit.hpp"
#include "xvfb_server.hpp"

namespace {

using namespace std::chrono_literals;
using stars_test::Screenshot;
using stars_test::XvfbServer;

const std::string stars_program = STARS_PROGRAM;

// Weston on the X server, its output 960 x 720 points at scale 2 (an X
// window of 1920 x 1440 pixels), its socket in a runtime folder of its own.
class ScaledWeston {
  public:
    static std::unique_ptr<ScaledWeston> start(const XvfbServer& server, std::string& why_not) {
        auto weston = std::unique_ptr<ScaledWeston>(new ScaledWeston());
        std::vector<std::string> environment = server.environment();
        environment.push_back("XDG_RUNTIME_DIR=" + weston->runtime_.path());
        weston->pid_ = test_support::start_silenced(
            {"weston", "--backend=x11-backend.so", "--width=960", "--height=720", "--scale=2",
             "--use-pixman", "--no-config", "--socket=stars-scaled"},
            environment);
        if (weston->pid_ < 0) {
            why_not = "fork failed";
            return nullptr;
        }
        const std::filesystem::path socket = weston->runtime_.path() + "/stars-scaled";
        for (int tries = 0; tries < 100 && !std::filesystem::exists(socket); ++tries) {
            std::this_thread::sleep_for(50ms);
        }
        if (!std::filesystem::exists(socket)) {
            why_not = "weston did not make its socket within 5 s";
            return nullptr;
        }
        return weston;
    }
    ~ScaledWeston() {
        if (pid_ > 0) {
            test_support::stop_child(pid_);
        }
    }
    ScaledWeston(const ScaledWeston&) = delete;
    ScaledWeston& operator=(const ScaledWeston&) = delete;

    [[nodiscard]] const std::string& runtime_directory() const { return runtime_.path(); }

  private:
    ScaledWeston() = default;
    test_support::TempDirectory runtime_{"stars-weston"};
    pid_t pid_ = -1;
};

// The runs of lit pixels between pure black (the picture's own black, which
// neither the desktop nor the title bar has) along the rows of `shot`, short
// enough to be stars or caption letters: how many are one colour throughout
// (sharp) and how many fade at their ends (enlarged by the compositor).
struct LitRuns {
    int sharp = 0;
    int soft = 0;
};

LitRuns lit_runs(const Screenshot& shot) {
    constexpr int longest_px = 40;
    LitRuns runs;
    const auto pixel = [&](int x, int y) {
        const std::size_t at = (static_cast<std::size_t>(y) * shot.width + x) * 3;
        return std::array<std::uint8_t, 3>{shot.rgb[at], shot.rgb[at + 1], shot.rgb[at + 2]};
    };
    const auto black = [&](int x, int y) {
        return pixel(x, y) == std::array<std::uint8_t, 3>{0, 0, 0};
    };
    for (int y = 0; y < shot.height; ++y) {
        int x = 0;
        while (x < shot.width) {
            if (black(x, y)) {
                ++x;
                continue;
            }
            const int start = x;
            bool one_colour = true;
            while (x < shot.width && !black(x, y)) {
                one_colour = one_colour && pixel(x, y) == pixel(start, y);
                ++x;
            }
            if (start > 0 && x < shot.width && x - start <= longest_px) {
                (one_colour ? runs.sharp : runs.soft) += 1;
            }
        }
    }
    return runs;
}

std::optional<std::string> root_window(const XvfbServer& server) {
    const std::optional<std::string> info =
        stars_test::shell_output("xwininfo -root", server.environment(), 5s);
    const std::size_t at = info ? info->find("Window id: ") : std::string::npos;
    if (at == std::string::npos) {
        return std::nullopt;
    }
    const std::size_t start = at + std::string("Window id: ").size();
    return info->substr(start, info->find(' ', start) - start);
}

TEST(StarsScaledWayland, OnAScale2OutputThePictureIsDrawnAtTheOutputsPixels) {
    for (const char* tool : {"Xvfb", "weston", "xwd", "convert", "xwininfo"}) {
        if (!stars_test::on_path(tool)) {
            GTEST_SKIP() << "needs " << tool << ", which scripts/setup-debian installs";
        }
    }
    std::string why_not;
    const auto server = XvfbServer::start(why_not, "1920x1440x24");
    ASSERT_NE(server, nullptr) << why_not;
    const auto weston = ScaledWeston::start(*server, why_not);
    ASSERT_NE(weston, nullptr) << why_not;
    test_support::PtySession stars({"/usr/bin/env", "-u", "DISPLAY", "-u", "SDL_VIDEODRIVER", "-u",
                                    "STARS_DEBUG", "WAYLAND_DISPLAY=stars-scaled",
                                    "XDG_RUNTIME_DIR=" + weston->runtime_directory(),
                                    "SDL_RENDER_DRIVER=opengles2", stars_program});
    const std::optional<std::string> root = root_window(*server);
    ASSERT_TRUE(root.has_value());
    // The stars fly: a picture with enough of them lit comes within seconds.
    LitRuns runs;
    const auto deadline = std::chrono::steady_clock::now() + 15s;
    while (runs.sharp + runs.soft < 40 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(200ms);
        if (const std::optional<Screenshot> shot = stars_test::take_screenshot(*server, *root)) {
            runs = lit_runs(*shot);
            if (const char* keep = std::getenv("STARS_SCREENSHOT_PNG")) {
                (void)stars_test::shell_output(
                    "xwd -silent -root | convert xwd:- png:" + std::string(keep),
                    server->environment(), 10s);
            }
        }
    }
    ASSERT_GE(runs.sharp + runs.soft, 40) << "no stars shown; output: " << stars.output();
    EXPECT_GT(runs.sharp, 9 * runs.soft) << runs.sharp << " sharp runs, " << runs.soft << " soft";
    stars.send_signal(SIGTERM);
    EXPECT_TRUE(stars.wait_exit(10s).has_value());
}

}  // namespace
