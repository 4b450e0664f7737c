// The pace of the star field measured over the paced display in a real
// window, in a private Xvfb server: frames over wall time against the platform's figures,
// and the run's CPU time and voluntary context switches, which show that the
// machine sleeps while it is ahead and never spins.
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include "cpu_time.hpp"
#include "platform/screen/display_keyboard.hpp"
#include "platform/screen/paced_display.hpp"
#include "platform/window/window_output.hpp"
#include "stars/random_source.hpp"
#include "stars/star_field.hpp"
#include "xvfb_server.hpp"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

class WindowPace : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!stars_test::on_path("Xvfb")) {
            GTEST_SKIP() << "the pace test needs Xvfb (scripts/setup-debian installs it)";
        }
        std::string why_not;
        server = stars_test::XvfbServer::start(why_not);
        ASSERT_NE(server, nullptr) << why_not;
        // This process opens the window itself, on the private server.
        setenv("DISPLAY", server->display().c_str(), 1);
        unsetenv("WAYLAND_DISPLAY");
        unsetenv("SDL_VIDEODRIVER");
    }

    std::unique_ptr<stars_test::XvfbServer> server;
};

TEST_F(WindowPace, FramesFollowTheMachineSpeedAndTheRunSleeps) {
    // The frame rates that docs/platform.md gives for the emulated machine.
    struct Case {
        int stars;
        double frames_per_second;
    };
    const Case cases[] = {{0, 1100.0}, {50, 100.0}, {100, 55.0}};

    platform::WindowOutput window;
    platform::PacedDisplay display(window);
    platform::DisplayKeyboard keyboard(display);
    stars::SeededRandomSource random;
    random.seed(1234.5F);
    ASSERT_TRUE(display.set_video_mode(common::VideoMode::graphics_320x200)) << "no window";
    stars::StarField<platform::PacedDisplay> field(display, keyboard, random);
    field.start();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.stars) + " stars");
        field.set_active_count(static_cast<common::Integer>(c.stars));
        for (int i = 0; i < 20; ++i) {
            field.run_frame();
        }
        rusage before{};
        getrusage(RUSAGE_SELF, &before);
        const double cpu_before = test_support::cpu_seconds(getpid());
        const Clock::time_point start = Clock::now();
        long frames = 0;
        while (Clock::now() - start < 2s) {
            ASSERT_EQ(field.run_frame(), stars::FrameEnd::next_frame);
            ++frames;
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        const double cpu = test_support::cpu_seconds(getpid()) - cpu_before;
        rusage after{};
        getrusage(RUSAGE_SELF, &after);

        EXPECT_NEAR(static_cast<double>(frames) / seconds, c.frames_per_second,
                    c.frames_per_second * 0.1);
        EXPECT_LT(cpu / seconds, 0.5) << "the run spins instead of sleeping";
        // The machine sleeps once it is a refresh ahead: about one sleep a
        // refresh (60 a second), never none.
        EXPECT_GT(static_cast<double>(after.ru_nvcsw - before.ru_nvcsw) / seconds, 40.0)
            << "the run hardly ever sleeps";
    }
}

}  // namespace
