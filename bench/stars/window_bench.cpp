// The star field in a window of a private Xvfb server:
//   1. frames per second of the frame loop over the paced display in a window,
//      held to the emulated machine speed, at 0, 10, 50 and 100 stars (in this
//      process);
//   2. the CPU time of the real `stars` animating 50 stars in its window of
//      640 x 480, 1280 x 960 and 1920 x 1200, and with the picture still
//      (after 25 "+"), beside the floor: a plain SDL program (this benchmark
//      run as `--floor WIDTH HEIGHT`) that scales the whole picture into its
//      window surface with a nearest-neighbour loop and hands it to the X
//      server at the same refresh rate; with STARS_BEFORE set, beside that
//      build of stars too, measured in turn at each size.
// Part 1 is the wall-clock check of the machine's pace; the tests check the
// same pace on a real time of their own.
//
//   [STARS_BEFORE=path/to/stars] stars_window_bench [seconds of each CPU measurement, default 10]
#include <SDL.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "child_process.hpp"
#include "common/pc/display_keyboard.hpp"
#include "common/pc/paced_display.hpp"
#include "common/pc/palette.hpp"
#include "cpu_time.hpp"
#include "platform/pc/thread_real_time.hpp"
#include "platform/window/picture_scaler.hpp"
#include "platform/window/window_output.hpp"
#include "stars/random_source.hpp"
#include "stars/star_field.hpp"
#include "xvfb_server.hpp"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

void paced_frame_rates() {
    for (const int count : {0, 10, 50, 100}) {
        platform::WindowOutput window;
        platform::ThreadRealTime time;
        pc::PacedDisplay display(window, time);
        pc::DisplayKeyboard keyboard(display);
        stars::SeededRandomSource random;
        random.seed(1234.5F);
        if (!display.set_video_mode(common::VideoMode::graphics_320x200)) {
            std::printf("no window\n");
            return;
        }
        stars::StarField<pc::PacedDisplay> field(display, keyboard, random);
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

// The floor: every refresh the whole 320 x 200 picture, with 50 pixels moving
// on it, scaled by nearest neighbour into the 4:3 area of the window surface
// (each picture row scaled once, its other window rows copied), the bars
// cleared, the whole surface handed to the X server.
int run_floor(int width, int height) {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        return 1;
    }
    SDL_Window* window =
        SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, 0);
    if (window == nullptr) {
        return 1;
    }
    SDL_DisplayMode mode{};
    int hz = 60;
    if (SDL_GetDesktopDisplayMode(SDL_GetWindowDisplayIndex(window), &mode) == 0 &&
        mode.refresh_rate > 0) {
        hz = mode.refresh_rate;
    }
    const auto period = std::chrono::nanoseconds(1'000'000'000 / hz);
    std::vector<std::uint8_t> picture(std::size_t{320} * 200, 0);
    std::array<int, 50> star{};
    for (std::size_t i = 0; i < star.size(); ++i) {
        star[i] = static_cast<int>(i * 1279);
    }
    std::vector<int> columns;
    auto next = Clock::now();
    while (true) {
        SDL_Event event;
        while (SDL_PollEvent(&event) != 0) {
            if (event.type == SDL_QUIT) {
                return 0;
            }
        }
        for (int& at : star) {
            picture[static_cast<std::size_t>(at)] = 0;
            at = (at + 321) % (320 * 200);
            picture[static_cast<std::size_t>(at)] = 15;
        }
        SDL_Surface* surface = SDL_GetWindowSurface(window);
        if (surface != nullptr && SDL_LockSurface(surface) == 0) {
            const pc::PictureRect area = platform::picture_area(surface->w, surface->h);
            const int area_width = area.right - area.left;
            const int area_height = area.bottom - area.top;
            std::array<std::uint32_t, 256> colours{};
            const auto& palette = pc::palette_colours();
            for (std::size_t i = 0; i < colours.size(); ++i) {
                colours[i] =
                    SDL_MapRGB(surface->format, palette[i].red, palette[i].green, palette[i].blue);
            }
            columns.resize(static_cast<std::size_t>(area_width));
            for (int x = 0; x < area_width; ++x) {
                columns[static_cast<std::size_t>(x)] = x * 320 / area_width;
            }
            for (int y = 0; y < surface->h; ++y) {
                auto* line = reinterpret_cast<std::uint32_t*>(
                    static_cast<std::uint8_t*>(surface->pixels) +
                    static_cast<std::ptrdiff_t>(y) * surface->pitch);
                if (y < area.top || y >= area.bottom) {
                    std::fill(line, line + surface->w, colours[0]);
                    continue;
                }
                std::fill(line, line + area.left, colours[0]);
                std::fill(line + area.right, line + surface->w, colours[0]);
                // A window row that shows the same picture row as the one above
                // is a copy of it.
                const int row = (y - area.top) * 200 / area_height;
                std::uint32_t* out = line + area.left;
                if (y > area.top && row == (y - 1 - area.top) * 200 / area_height) {
                    const auto* above = reinterpret_cast<const std::uint32_t*>(
                        static_cast<const std::uint8_t*>(surface->pixels) +
                        static_cast<std::ptrdiff_t>(y - 1) * surface->pitch);
                    std::copy(above + area.left, above + area.right, out);
                    continue;
                }
                const std::uint8_t* source = &picture[static_cast<std::size_t>(row) * 320];
                for (int x = 0; x < area_width; ++x) {
                    out[x] = colours[source[columns[static_cast<std::size_t>(x)]]];
                }
            }
            SDL_UnlockSurface(surface);
            SDL_UpdateWindowSurface(window);
        }
        next += period;
        std::this_thread::sleep_until(next);
    }
}

struct Measured {
    double program = 0;  // % of a core
    double server = 0;
};

Measured measure(pid_t pid, pid_t server, int seconds) {
    using test_support::cpu_seconds;
    const double program_before = cpu_seconds(pid);
    const double server_before = cpu_seconds(server);
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    return Measured{100.0 * (cpu_seconds(pid) - program_before) / seconds,
                    100.0 * (cpu_seconds(server) - server_before) / seconds};
}

std::string window_geometry(const stars_test::XvfbServer& server, const std::string& window) {
    const std::optional<std::string> info = stars_test::shell_output(
        "xwininfo -id " + window +
            " | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w \"x\" h}'",
        server.environment(), 10s);
    return info ? info->substr(0, info->find('\n')) : "?";
}

bool run(const stars_test::XvfbServer& server, const std::string& command) {
    return stars_test::shell_output(command, server.environment(), 20s).has_value();
}

struct StarsCost {
    std::string shown;  // the window's size as the server has it
    Measured flying;
    Measured still;
};

// `program` in a window of width x height: 50 stars flying, then still after
// 25 "+"; then "q".
std::optional<StarsCost> measure_stars(const stars_test::XvfbServer& server,
                                       const std::string& program, int width, int height,
                                       int seconds) {
    const std::string size = std::to_string(width) + " " + std::to_string(height);
    // The real program on a pseudo-terminal, so that it animates (with
    // standard input redirected it would wait for a byte at every key poll).
    auto stars = std::make_unique<test_support::PtySession>(
        std::vector<std::string>{"/usr/bin/env", "DISPLAY=" + server.display(), program});
    const std::optional<std::string> window = stars_test::find_window(server, stars->pid(), 10s);
    if (!window || !run(server, "xdotool windowsize " + *window + " " + size)) {
        stars->read_for(100ms);
        std::printf("no window of %s: %s\n", program.c_str(), stars->output().c_str());
        return std::nullopt;
    }
    std::this_thread::sleep_for(2s);
    StarsCost cost;
    cost.shown = window_geometry(server, *window);
    cost.flying = measure(stars->pid(), server.pid(), seconds);
    run(server, "xdotool type --delay 20 --window " + *window + " " + std::string(25, '+'));
    std::this_thread::sleep_for(1s);
    cost.still = measure(stars->pid(), server.pid(), seconds);
    if (const std::optional<int> status = stars->wait_exit(0ms)) {
        stars->read_for(100ms);
        std::printf("%s ended early with status %d: %s\n", program.c_str(), *status,
                    stars->output().c_str());
        return std::nullopt;
    }
    run(server, "xdotool type --window " + *window + " q");
    stars->wait_exit(10s);
    // Let go of the key in case the window went before xdotool's release.
    run(server, "xdotool keyup q");
    return cost;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--floor") == 0) {
        return run_floor(std::atoi(argv[2]), std::atoi(argv[3]));
    }
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 10;
    std::string why_not;
    const auto server = stars_test::XvfbServer::start(why_not, "2048x1536x24");
    if (server == nullptr) {
        std::printf("no Xvfb: %s\n", why_not.c_str());
        return 1;
    }
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("SDL_VIDEODRIVER");
    setenv("DISPLAY", server->display().c_str(), 1);
    paced_frame_rates();

    std::printf(
        "\nCPU of each process, %d s each, as %% of a core (Xvfb's meanwhile in brackets):\n"
        "window        stars, 50 flying   floor              stars / floor   stars, still\n",
        seconds);
    const std::string self = "/proc/" + std::to_string(getpid()) + "/exe";
    char self_path[4096] = {};
    const ssize_t length = readlink(self.c_str(), self_path, sizeof self_path - 1);
    if (length <= 0) {
        return 1;
    }
    // STARS_BEFORE names another build of stars (an earlier release), measured
    // in turn with this one at each size, so that both meet the same machine.
    const char* before = std::getenv("STARS_BEFORE");
    for (const auto& [width, height] :
         std::array<std::pair<int, int>, 3>{{{640, 480}, {1280, 960}, {1920, 1200}}}) {
        const std::optional<StarsCost> stars =
            measure_stars(*server, STARS_PROGRAM, width, height, seconds);
        if (!stars) {
            return 1;
        }
        std::optional<StarsCost> earlier;
        if (before != nullptr) {
            earlier = measure_stars(*server, before, width, height, seconds);
            if (!earlier) {
                return 1;
            }
        }

        test_support::PtySession floor_program(
            {self_path, "--floor", std::to_string(width), std::to_string(height)});
        std::this_thread::sleep_for(2s);
        const Measured floor_cost = measure(floor_program.pid(), server->pid(), seconds);
        floor_program.send_signal(SIGTERM);
        floor_program.wait_exit(10s);

        std::printf("%-13s %5.1f (%4.1f)       %5.1f (%4.1f)       %5.2f          %5.2f (%4.1f)\n",
                    stars->shown.c_str(), stars->flying.program, stars->flying.server,
                    floor_cost.program, floor_cost.server,
                    stars->flying.program / floor_cost.program, stars->still.program,
                    stars->still.server);
        if (earlier) {
            std::printf("  before:     %5.1f (%4.1f)   now / before %5.2f      %5.2f (%4.1f)\n",
                        earlier->flying.program, earlier->flying.server,
                        stars->flying.program / earlier->flying.program, earlier->still.program,
                        earlier->still.server);
        }
        (void)std::fflush(stdout);
    }
}
