// The star field in a window of a private Xvfb server:
//   1. frames per second of the frame loop over the window display, paced by
//      the emulated machine speed, at 0, 10, 50 and 100 stars (in this process);
//   2. the CPU time of the real `stars` animating in its window.
//
//   stars_window_bench [seconds of the CPU measurement, default 10]
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "child_process.hpp"
#include "platform/screen/window_display.hpp"
#include "platform/screen/window_keyboard.hpp"
#include "stars/random_source.hpp"
#include "stars/star_field.hpp"
#include "xvfb_server.hpp"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// User and system CPU time of process `pid` in seconds.
double cpu_seconds(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    std::getline(stat, text);
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    long user = 0;
    long system = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) {
            user = std::stol(field);
        }
        if (i == 15) {
            system = std::stol(field);
        }
    }
    return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

void paced_frame_rates() {
    for (const int count : {0, 10, 50, 100}) {
        platform::WindowDisplay display;
        platform::WindowKeyboard keyboard(display);
        stars::SeededRandomSource random;
        random.seed(1234.5F);
        if (!display.set_video_mode(common::VideoMode::graphics_320x200)) {
            std::printf("no window\n");
            return;
        }
        stars::StarField<platform::WindowDisplay> field(display, keyboard, random);
        field.start();
        field.set_active_count(static_cast<common::Integer>(count));
        for (int i = 0; i < 50; ++i) {
            field.run_frame();
        }
        const auto start = Clock::now();
        long frames = 0;
        while (Clock::now() - start < 3s) {
            field.run_frame();
            ++frames;
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        std::printf("%3d stars: %7.1f frames/s in the window\n", count,
                    static_cast<double>(frames) / seconds);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 10;
    std::string why_not;
    const auto server = stars_test::XvfbServer::start(why_not);
    if (server == nullptr) {
        std::printf("no Xvfb: %s\n", why_not.c_str());
        return 1;
    }
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("SDL_VIDEODRIVER");
    setenv("DISPLAY", server->display().c_str(), 1);
    paced_frame_rates();

    // The real program on a pseudo-terminal, so that it animates (with standard
    // input redirected it would wait for a byte at every key poll).
    test_support::PtySession stars({"/usr/bin/env", "DISPLAY=" + server->display(), STARS_PROGRAM});
    std::this_thread::sleep_for(2s);
    const double stars_before = cpu_seconds(stars.pid());
    const double server_before = cpu_seconds(server->pid());
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const double stars_used = cpu_seconds(stars.pid()) - stars_before;
    const double server_used = cpu_seconds(server->pid()) - server_before;
    std::printf(
        "stars in its 640 x 480 window, 50 stars, %d s: %.2f s of CPU = %.1f %% of a core"
        " (Xvfb meanwhile: %.1f %%)\n",
        seconds, stars_used, 100.0 * stars_used / seconds, 100.0 * server_used / seconds);
}
