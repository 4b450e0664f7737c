// The bytes per second that `stars` sends to a terminal, with its 50 stars,
// in each way of drawing. The benchmark is the terminal: the real program runs
// on a pseudo-terminal of a given size in cells and pixels, and the benchmark
// answers its questions as a terminal of each kind would (text cells only,
// sixel, kitty), then counts what arrives. Also the program's CPU meanwhile.
//
//   stars_terminal_bench [seconds of each measurement, default 10] [pairs] [word]
//
// The text cells are also measured against their floor (braille_floor.c),
// the two run in turns, `pairs` times (default 5), and the kitty images
// against theirs (kitty_floor.c), by their bytes and CPU. With a word, only
// the ways of drawing whose names hold it ("kitty").
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "cpu_time.hpp"
#include "test_sandbox.hpp"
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

// The processor time of process `pid`, all its threads, to the nanosecond
// (the kernel's clock of the process rather than its tick counts: a program
// that uses 2 % of a core gets 20 ticks in 10 seconds).
double cpu_seconds(pid_t pid) {
    clockid_t clock = 0;
    timespec used{};
    if (clock_getcpuclockid(pid, &clock) != 0 || clock_gettime(clock, &used) != 0) {
        return test_support::cpu_seconds(pid);
    }
    return static_cast<double>(used.tv_sec) + static_cast<double>(used.tv_nsec) * 1e-9;
}

struct Measurement {
    double bytes_per_second = 0;
    double cpu_share = 0;  // of one core
};

// `program` on a pseudo-terminal of `terminal`'s size, measured for `seconds`
// after a start of 2 s.
Measurement measure_program(const char* program, const Terminal& terminal, int seconds) {
    winsize size{terminal.rows, terminal.columns, terminal.width_px, terminal.height_px};
    int master = -1;
    const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
    if (pid == 0) {
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        unsetenv("SDL_VIDEODRIVER");
        execl(program, program, static_cast<char*>(nullptr));
        _exit(127);
    }
    std::string seen;
    drain(master, Clock::now() + 2s, terminal.answers, seen);
    const double cpu_before = cpu_seconds(pid);
    const auto start = Clock::now();
    const long long bytes = drain(master, start + std::chrono::seconds(seconds), {}, seen);
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    const double cpu = cpu_seconds(pid) - cpu_before;
    // Drained meanwhile: the program gives the terminal back before it ends.
    test_support::stop_child(pid, [&] { drain(master, Clock::now() + 10ms, {}, seen); });
    close(master);
    return {static_cast<double>(bytes) / elapsed, cpu / elapsed};
}

void measure(const Terminal& terminal, int seconds) {
    const Measurement m = measure_program(STARS_PROGRAM, terminal, seconds);
    std::printf("%-34s %4d x %-3d cells %5d x %-4d px: %9.1f kB/s, CPU %4.1f %% of a core\n",
                terminal.name, terminal.columns, terminal.rows, terminal.width_px,
                terminal.height_px, m.bytes_per_second / 1000.0, 100.0 * m.cpu_share);
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// `stars` and the floor in turn, `pairs` times: the CPU of each and their
// ratio, then the medians with the lowest and highest.
void compare_with_floor(const Terminal& terminal, int seconds, int pairs) {
    std::vector<double> stars_cpu;
    std::vector<double> floor_cpu;
    std::vector<double> ratios;
    for (int pair = 0; pair < pairs; ++pair) {
        const Measurement stars = measure_program(STARS_PROGRAM, terminal, seconds);
        const Measurement floor = measure_program(FLOOR_PROGRAM, terminal, seconds);
        stars_cpu.push_back(100.0 * stars.cpu_share);
        floor_cpu.push_back(100.0 * floor.cpu_share);
        ratios.push_back(stars.cpu_share / floor.cpu_share);
        std::printf(
            "%-34s %4d x %-3d cells: stars %5.2f %% (%7.1f kB/s), floor %5.2f %% "
            "(%7.1f kB/s): %.2f x\n",
            terminal.name, terminal.columns, terminal.rows, stars_cpu.back(),
            stars.bytes_per_second / 1000.0, floor_cpu.back(), floor.bytes_per_second / 1000.0,
            ratios.back());
    }
    const auto [low, high] = std::minmax_element(ratios.begin(), ratios.end());
    std::printf(
        "%-34s %4d x %-3d cells: median stars %.2f %%, floor %.2f %% of a core; "
        "stars / floor %.2f x (%.2f to %.2f over %d pairs)\n",
        terminal.name, terminal.columns, terminal.rows, median(stars_cpu), median(floor_cpu),
        median(ratios), *low, *high, pairs);
}

// `stars` and the kitty images' floor in turn, `pairs` times: the bytes and
// CPU of each and their ratios, then the medians with the lowest and highest.
void compare_with_kitty_floor(const Terminal& terminal, int seconds, int pairs) {
    std::vector<double> stars_bytes;
    std::vector<double> floor_bytes;
    std::vector<double> bytes_ratios;
    std::vector<double> stars_cpu;
    std::vector<double> floor_cpu;
    std::vector<double> cpu_ratios;
    for (int pair = 0; pair < pairs; ++pair) {
        const Measurement stars = measure_program(STARS_PROGRAM, terminal, seconds);
        const Measurement floor = measure_program(KITTY_FLOOR_PROGRAM, terminal, seconds);
        stars_bytes.push_back(stars.bytes_per_second / 1000.0);
        floor_bytes.push_back(floor.bytes_per_second / 1000.0);
        bytes_ratios.push_back(stars.bytes_per_second / floor.bytes_per_second);
        stars_cpu.push_back(100.0 * stars.cpu_share);
        floor_cpu.push_back(100.0 * floor.cpu_share);
        cpu_ratios.push_back(stars.cpu_share / floor.cpu_share);
        std::printf(
            "%-34s %4d x %-3d cells: stars %7.1f kB/s (%5.2f %%), floor %7.1f kB/s "
            "(%5.2f %%): bytes %.2f x, CPU %.2f x\n",
            terminal.name, terminal.columns, terminal.rows, stars_bytes.back(), stars_cpu.back(),
            floor_bytes.back(), floor_cpu.back(), bytes_ratios.back(), cpu_ratios.back());
    }
    const auto [bytes_low, bytes_high] =
        std::minmax_element(bytes_ratios.begin(), bytes_ratios.end());
    const auto [cpu_low, cpu_high] = std::minmax_element(cpu_ratios.begin(), cpu_ratios.end());
    std::printf(
        "%-34s %4d x %-3d cells: median stars %.1f kB/s, %.2f %%, floor %.1f kB/s, "
        "%.2f %% of a core; stars / floor: bytes %.2f x (%.2f to %.2f), CPU %.2f x "
        "(%.2f to %.2f) over %d pairs\n",
        terminal.name, terminal.columns, terminal.rows, median(stars_bytes), median(stars_cpu),
        median(floor_bytes), median(floor_cpu), median(bytes_ratios), *bytes_low, *bytes_high,
        median(cpu_ratios), *cpu_low, *cpu_high, pairs);
}

}  // namespace

int main(int argc, char** argv) {
    // The runs get a home of their own, as the tests' do.
    (void)test_support::enter_sandbox();
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 10;
    // After the seconds, a number is the pairs of the floor's comparison and
    // anything else the word.
    int pairs = 5;
    std::string_view word;
    for (int i = 2; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (!argument.empty() &&
            argument.find_first_not_of("0123456789") == std::string_view::npos) {
            pairs = std::max(std::atoi(argv[i]), 1);
        } else {
            word = argument;
        }
    }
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
    for (const Terminal& terminal : {terminals[0], terminals[1]}) {
        if (std::string_view(terminal.name).find(word) != std::string_view::npos) {
            compare_with_floor(terminal, seconds, pairs);
        }
    }
    for (const Terminal& terminal : {terminals[5], terminals[6]}) {
        if (std::string_view(terminal.name).find(word) != std::string_view::npos) {
            compare_with_kitty_floor(terminal, seconds, pairs);
        }
    }
}
