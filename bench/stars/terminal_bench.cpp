// The bytes per second that `stars` sends to a terminal, with its 50 stars,
// in each way of drawing. The benchmark is the terminal: the real program runs
// on a pseudo-terminal of a given size in cells and pixels, and the benchmark
// answers its questions as a terminal of each kind would (text cells only,
// sixel, kitty), then counts what arrives. Also the program's CPU meanwhile.
//
//   stars_terminal_bench [seconds of each measurement, default 10] [word]
//
// With a word, only the ways of drawing whose names hold it ("kitty").
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "cpu_time.hpp"
#include "wait_for_exit.hpp"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

struct Terminal {
    const char* name;
    unsigned short columns;
    unsigned short rows;
    unsigned short width_px;
    unsigned short height_px;
    std::string answers;  // to the queries, Device Attributes last
};

// Reads what the program sends until `until`; answers the Device Attributes
// request with `answers` when it comes. The bytes read.
long long drain(int master, Clock::time_point until, const std::string& answers,
                std::string& seen) {
    long long bytes = 0;
    char buffer[65536];
    while (Clock::now() < until) {
        pollfd fd{master, POLLIN, 0};
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
        if (poll(&fd, 1, static_cast<int>(std::max<long>(left.count(), 1))) <= 0) {
            continue;
        }
        const ssize_t got = read(master, buffer, sizeof buffer);
        if (got <= 0) {
            break;
        }
        bytes += got;
        if (seen.size() < 4096) {
            seen.append(buffer, static_cast<std::size_t>(got));
            if (seen.find("\x1B[c") != std::string::npos && !answers.empty()) {
                (void)write(master, answers.data(), answers.size());
                seen.resize(4096);  // answered once
            }
        }
    }
    return bytes;
}

void measure(const Terminal& terminal, int seconds) {
    winsize size{terminal.rows, terminal.columns, terminal.width_px, terminal.height_px};
    int master = -1;
    const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
    if (pid == 0) {
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        unsetenv("SDL_VIDEODRIVER");
        execl(STARS_PROGRAM, STARS_PROGRAM, static_cast<char*>(nullptr));
        _exit(127);
    }
    std::string seen;
    drain(master, Clock::now() + 2s, terminal.answers, seen);
    using test_support::cpu_seconds;
    const double cpu_before = cpu_seconds(pid);
    const auto start = Clock::now();
    const long long bytes = drain(master, start + std::chrono::seconds(seconds), {}, seen);
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    const double cpu = cpu_seconds(pid) - cpu_before;
    std::printf("%-34s %4d x %-3d cells %5d x %-4d px: %9.1f kB/s, CPU %4.1f %% of a core\n",
                terminal.name, terminal.columns, terminal.rows, terminal.width_px,
                terminal.height_px, static_cast<double>(bytes) / elapsed / 1000.0,
                100.0 * cpu / elapsed);
    // Drained meanwhile: the program gives the terminal back before it ends.
    test_support::stop_child(pid, [&] { drain(master, Clock::now() + 10ms, {}, seen); });
    close(master);
}

}  // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 10;
    const std::string_view word = argc > 2 ? argv[2] : "";
    const std::string text_only = "\x1B[?62;22c";
    const std::string sixel = "\x1B[?63;1;2;4;6;9;15;16;22;28c";
    const std::string kitty = "\x1B_Gi=31;OK\x1B\\\x1B[?62;22c";
    const Terminal terminals[] = {
        {"text cells (braille)", 80, 25, 0, 0, text_only},
        {"text cells (braille)", 200, 60, 0, 0, text_only},
        {"text cells, no answer at all", 80, 25, 0, 0, ""},
        {"sixel, 3 x 320 x 240", 120, 48, 1200, 960, sixel},
        {"sixel, 1 x 320 x 240", 80, 25, 640, 400, sixel},
        {"kitty, 3 x 320 x 240", 120, 48, 1200, 960, kitty},
        {"kitty, 2 x 320 x 240, margins", 100, 40, 900, 720, kitty},
    };
    for (const Terminal& terminal : terminals) {
        if (std::string_view(terminal.name).find(word) != std::string_view::npos) {
            measure(terminal, seconds);
        }
    }
}
