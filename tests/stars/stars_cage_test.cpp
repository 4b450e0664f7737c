// The real `stars` on Wayland (SDL_VIDEODRIVER=wayland) in the kiosk
// compositor cage, nested in an Xvfb of the test's own. cage offers to
// decorate windows and then answers "draw your own"; a window that followed
// that answer into the decoration library stayed black and took no keys.
// Weston, which offers no decorations, is the Wayland test's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "cage_server.hpp"
#include "star_field_caption.hpp"

namespace {

using namespace std::chrono_literals;
using stars_test::CageServer;
using stars_test::Screenshot;

const std::string stars_program = STARS_PROGRAM;

// cage shows its one window over the whole 4:3 output: screen pixel (column,
// row) has its centre at these coordinates of the output.
struct ScreenToOutput {
    [[nodiscard]] static int x(int column) {
        return (2 * column + 1) * CageServer::output_width_px / 640;
    }
    [[nodiscard]] static int y(int row) {
        return (2 * row + 1) * CageServer::output_height_px / 400;
    }
};

// Whether the output shows the caption within 10 s; otherwise what it showed
// last, in `seen`.
bool shows_caption_soon(const CageServer& cage, std::string& seen) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    std::optional<Screenshot> shot;
    while (std::chrono::steady_clock::now() < deadline) {
        shot = cage.screenshot();
        if (shot && stars_test::shows_caption(*shot, ScreenToOutput{})) {
            return true;
        }
        std::this_thread::sleep_for(100ms);
    }
    if (!shot) {
        seen = "no screenshot of the output";
    } else {
        const bool all_black =
            std::ranges::all_of(shot->rgb, [](std::uint8_t value) { return value <= 55; });
        seen = all_black ? "an output that stayed black" : "an output without the caption";
    }
    return false;
}

// The picture shows, and q, typed into cage's window, ends the run with 0;
// cage ends with its client.
TEST(StarsInCage, ThePictureShowsAndQEndsTheRun) {
    std::string why_not;
    const std::unique_ptr<CageServer> cage = CageServer::start(why_not, stars_program);
    if (cage == nullptr && why_not.find("not installed") != std::string::npos) {
        GTEST_SKIP() << why_not;
    }
    ASSERT_NE(cage, nullptr) << why_not;
    std::string seen;
    EXPECT_TRUE(shows_caption_soon(*cage, seen)) << "no caption within 10 s: " << seen << "\n"
                                                 << cage->log();
    ASSERT_TRUE(cage->send_keys("q")) << "xdotool could not type into the X server";
    const std::optional<int> status = cage->client_status(10s);
    ASSERT_TRUE(status.has_value()) << "stars still ran 10 s after q\n" << cage->log();
    EXPECT_EQ(*status, 0) << cage->log();
    EXPECT_TRUE(cage->ended(5s)) << "cage still ran 5 s after stars ended";
}

}  // namespace
