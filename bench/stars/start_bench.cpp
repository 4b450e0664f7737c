// The star field's start in a window of a private Xvfb server, beside a
// yardstick, in one run: the time from exec to the first picture in the
// window, and the peak memory of the whole run, children included.
//
//   stars_start_bench [runs, default 15]
//
// Each run starts the real `stars` and the minimal SDL2 program built beside
// this benchmark (minimal_window.cpp), in turns, the one that goes first
// alternating. The first picture is seen from outside, the same way for
// both: the benchmark watches the X server for a window that a client maps,
// follows what the client draws into it through the DAMAGE extension, and
// reads the window back after each drawing until it holds a white pixel
// (the star field's caption and stars, the white square of the yardstick).
// The root window is painted grey first, so that nothing white is there
// before the program draws. The time is that of the drawing's report, not of
// the read that follows it. One second after the first picture the program
// gets SIGTERM; its peak resident set is what wait4 reports (ru_maxrss, which
// counts the children it waited for, such as a look at the renderer).
//
// Both programs run with /dev/null as their standard handles and with DISPLAY
// alone naming the display.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "xvfb_server.hpp"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr unsigned long root_grey = 0x404040;

struct Start {
    double first_picture_ms = 0;
    long peak_kib = 0;
};

// The benchmark's own connection, told of every window mapped on the screen.
class ScreenWatch {
  public:
    static std::optional<ScreenWatch> open(const std::string& name) {
        Display* display = XOpenDisplay(name.c_str());
        int damage_event = 0;
        int damage_error = 0;
        if (display == nullptr ||
            XDamageQueryExtension(display, &damage_event, &damage_error) == 0) {
            return std::nullopt;
        }
        // A window read back after it went away is an X error: none is fatal here.
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        const Window root = DefaultRootWindow(display);
        XSetWindowBackground(display, root, root_grey);
        XClearWindow(display, root);
        XSelectInput(display, root, SubstructureNotifyMask);
        XSync(display, False);
        return ScreenWatch(display, damage_event);
    }

    // Forgets what earlier runs left.
    void drain() {
        XSync(display_, False);
        while (XPending(display_) > 0) {
            XEvent event;
            XNextEvent(display_, &event);
        }
    }

    // The moment of the first drawing after which a mapped window holds a
    // white pixel; nothing by `deadline`.
    std::optional<Clock::time_point> first_picture(Clock::time_point deadline) {
        while (Clock::now() < deadline) {
            if (XPending(display_) == 0) {
                const auto left =
                    std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
                pollfd ready{ConnectionNumber(display_), POLLIN, 0};
                poll(&ready, 1, static_cast<int>(std::max<long>(left.count(), 1)));
                continue;
            }
            XEvent event;
            XNextEvent(display_, &event);
            const Clock::time_point seen = Clock::now();
            Window drawn = 0;
            if (event.type == MapNotify) {
                drawn = event.xmap.window;
                XDamageCreate(display_, drawn, XDamageReportNonEmpty);
            } else if (event.type == damage_event_ + XDamageNotify) {
                const auto& notify = reinterpret_cast<const XDamageNotifyEvent&>(event);
                drawn = notify.drawable;
                // Taken before the read, so that a drawing meanwhile is reported again.
                XDamageSubtract(display_, notify.damage, None, None);
            }
            if (drawn != 0 && holds_white(drawn)) {
                return seen;
            }
        }
        return std::nullopt;
    }

  private:
    ScreenWatch(Display* display, int damage_event)
        : display_(display), damage_event_(damage_event) {}

    bool holds_white(Window window) {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(display_, window, &attributes) == 0 ||
            attributes.map_state != IsViewable) {
            return false;
        }
        XImage* image = XGetImage(display_, window, 0, 0, static_cast<unsigned>(attributes.width),
                                  static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
        if (image == nullptr) {
            return false;
        }
        bool white = false;
        for (int y = 0; y < image->height && !white; ++y) {
            for (int x = 0; x < image->width && !white; ++x) {
                white = (XGetPixel(image, x, y) & 0xFFFFFFU) == 0xFFFFFFU;
            }
        }
        XDestroyImage(image);
        return white;
    }

    Display* display_ = nullptr;
    int damage_event_ = 0;
};

// `program` started on `display` and ended a second after its first picture.
std::optional<Start> start_once(const char* program, const std::string& display,
                                ScreenWatch& watch) {
    watch.drain();
    const Clock::time_point exec_at = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_RDWR);
        for (int fd = 0; fd <= 2; ++fd) {
            dup2(null, fd);
        }
        unsetenv("WAYLAND_DISPLAY");
        unsetenv("SDL_VIDEODRIVER");
        unsetenv("STARS_DEBUG");
        unsetenv("SDL_RENDER_DRIVER");
        setenv("DISPLAY", display.c_str(), 1);
        execl(program, program, nullptr);
        _exit(127);
    }
    if (pid < 0) {
        return std::nullopt;
    }
    const std::optional<Clock::time_point> shown = watch.first_picture(exec_at + 10s);
    std::this_thread::sleep_for(1s);
    kill(pid, SIGTERM);
    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    if (!shown) {
        return std::nullopt;
    }
    return Start{std::chrono::duration<double, std::milli>(*shown - exec_at).count(),
                 usage.ru_maxrss};
}

struct Spread {
    double median = 0;
    double low = 0;
    double high = 0;
};

Spread spread_of(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    const double median = n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    return {median, values.front(), values.back()};
}

void print_row(const char* what, const Spread& stars, const Spread& minimal, const char* unit) {
    std::printf("%-28s %8.1f (%.1f to %.1f) %-3s  %8.1f (%.1f to %.1f) %-3s  %5.2f x\n", what,
                stars.median, stars.low, stars.high, unit, minimal.median, minimal.low,
                minimal.high, unit, stars.median / minimal.median);
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::atoi(argv[1]) : 15;
    std::string why_not;
    const auto server = stars_test::XvfbServer::start(why_not, "1280x1024x24");
    if (server == nullptr) {
        std::printf("no Xvfb: %s\n", why_not.c_str());
        return 1;
    }
    std::optional<ScreenWatch> watch = ScreenWatch::open(server->display());
    if (!watch) {
        std::printf("no connection to Xvfb, or no DAMAGE extension\n");
        return 1;
    }
    const char* programs[2] = {STARS_PROGRAM, MINIMAL_WINDOW_PROGRAM};
    std::vector<double> times[2];
    std::vector<double> peaks[2];
    std::vector<double> time_ratios;
    for (int run = 0; run < runs; ++run) {
        Start got[2];
        for (int turn = 0; turn < 2; ++turn) {
            const int which = (run + turn) % 2;
            const std::optional<Start> start =
                start_once(programs[which], server->display(), *watch);
            if (!start) {
                std::printf("run %d: no picture from %s within 10 s\n", run + 1, programs[which]);
                return 1;
            }
            got[which] = *start;
            times[which].push_back(start->first_picture_ms);
            peaks[which].push_back(static_cast<double>(start->peak_kib) / 1024.0);
        }
        time_ratios.push_back(got[0].first_picture_ms / got[1].first_picture_ms);
        std::printf("run %2d: stars %6.1f ms %6.1f MB   minimal %6.1f ms %6.1f MB\n", run + 1,
                    got[0].first_picture_ms, static_cast<double>(got[0].peak_kib) / 1024.0,
                    got[1].first_picture_ms, static_cast<double>(got[1].peak_kib) / 1024.0);
        (void)std::fflush(stdout);
    }
    std::printf(
        "\n%d runs each, median (lowest to highest)     stars                      "
        "minimal SDL2 program     stars / minimal (medians)\n",
        runs);
    print_row("exec to the first picture", spread_of(times[0]), spread_of(times[1]), "ms");
    print_row("peak memory (ru_maxrss)", spread_of(peaks[0]), spread_of(peaks[1]), "MB");
    const Spread ratio = spread_of(time_ratios);
    std::printf("first picture, stars / minimal of each run: median %.2f x (%.2f to %.2f)\n",
                ratio.median, ratio.low, ratio.high);
}
