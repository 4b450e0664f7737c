// The star field's start in a window of a private Xvfb server, beside its
// floor, in one run: the time from exec to the first white pixel in the window
// (the headline), to the first picture, and the peak memory of the whole run,
// children included.
//
//   stars_start_bench [runs, default 15] [another build of stars]
//
// Each run starts, in turns (the one that goes first rotating), the real
// `stars`, the real `stars` made to try SDL's start in a child process first
// as it does wherever SDL may take another driver than X11 (the price of that
// child), and the floor, the minimal SDL2 program built beside this benchmark
// (minimal_window.c); and another build of `stars` where one is named (an
// earlier one, to compare with). The pictures are seen from outside, the same
// way for all: the benchmark watches the X server for the windows that a
// client makes, and follows what the client draws into them through the
// DAMAGE extension. Two moments are taken, each as the drawing is reported:
//   - the first white: the first drawing after which the window, read back,
//     holds a white pixel (the floor's white square; the star field's caption
//     and stars). The root window is painted grey first, so that nothing
//     white is there before. This is the moment a person sees the program.
//   - the first picture: the first drawing into a mapped window, whatever it
//     shows (for the floor its picture, the same moment).
// One second after the first white the program gets SIGTERM; its peak
// resident set is what wait4 reports (ru_maxrss, which counts the children it
// waited for).
//
// Every program runs with /dev/null as its standard handles, DISPLAY naming
// the display and DBUS_SESSION_BUS_ADDRESS a session bus of the benchmark's
// own, as on a desktop: without one, SDL would have the D-Bus library start
// one for the floor at every run (dbus-launch), which the star field avoids,
// and the floor would pay for what a desktop does not. WM=openbox runs the
// window manager on the server, which then frames every window.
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
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "window_manager.hpp"
#include "xvfb_server.hpp"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr unsigned long root_grey = 0x404040;

struct Seen {
    Clock::time_point first_drawing;
    Clock::time_point first_white;
};

struct Start {
    double first_picture_ms = 0;
    double first_white_ms = 0;
    long peak_kib = 0;
};

// The benchmark's own connection, told of every window made on the screen.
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

    // The first drawing into a window (a window is drawn into only once it
    // is mapped), and the first after which it holds a white pixel; nothing
    // when no white came by `deadline`.
    std::optional<Seen> first_pictures(Clock::time_point deadline) {
        std::optional<Clock::time_point> first_drawing;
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
            if (event.type == CreateNotify) {
                // Watched from its creation, before it can be mapped and drawn
                // into. The server may report the window's whole area as the
                // damage is made: that report is no drawing of the client's.
                const Damage damage =
                    XDamageCreate(display_, event.xcreatewindow.window, XDamageReportNonEmpty);
                XDamageSubtract(display_, damage, None, None);
                XSync(display_, False);
                drop_pending_reports(damage);
                continue;
            }
            if (event.type != damage_event_ + XDamageNotify) {
                continue;
            }
            const auto& notify = reinterpret_cast<const XDamageNotifyEvent&>(event);
            if (!first_drawing) {
                first_drawing = seen;
            }
            // Taken before the read, so that a drawing meanwhile is reported again.
            XDamageSubtract(display_, notify.damage, None, None);
            if (holds_white(notify.drawable)) {
                return Seen{*first_drawing, seen};
            }
        }
        return std::nullopt;
    }

  private:
    ScreenWatch(Display* display, int damage_event)
        : display_(display), damage_event_(damage_event) {}

    // Drops the reports of `damage` that are already in the queue.
    void drop_pending_reports(Damage damage) {
        struct Which {
            int type;
            Damage damage;
        } which{damage_event_ + XDamageNotify, damage};
        const auto of_damage = [](Display*, XEvent* event, XPointer argument) -> Bool {
            const auto* wanted = reinterpret_cast<const Which*>(argument);
            return event->type == wanted->type &&
                   reinterpret_cast<const XDamageNotifyEvent*>(event)->damage == wanted->damage;
        };
        XEvent event;
        while (XCheckIfEvent(display_, &event, of_damage, reinterpret_cast<XPointer>(&which)) !=
               0) {
        }
    }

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

// `program` started on `display` and ended a second after its first white;
// SDL_VIDEODRIVER is `video_driver` when one is given.
std::optional<Start> start_once(const char* program, const char* video_driver,
                                const std::string& display, ScreenWatch& watch) {
    watch.drain();
    const Clock::time_point exec_at = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_RDWR);
        for (int fd = 0; fd <= 2; ++fd) {
            dup2(null, fd);
        }
        unsetenv("WAYLAND_DISPLAY");
        unsetenv("STARS_DEBUG");
        unsetenv("SDL_RENDER_DRIVER");
        if (video_driver != nullptr) {
            setenv("SDL_VIDEODRIVER", video_driver, 1);
        } else {
            unsetenv("SDL_VIDEODRIVER");
        }
        setenv("DISPLAY", display.c_str(), 1);
        execl(program, program, nullptr);
        _exit(127);
    }
    if (pid < 0) {
        return std::nullopt;
    }
    const std::optional<Seen> seen = watch.first_pictures(exec_at + 10s);
    std::this_thread::sleep_for(1s);
    kill(pid, SIGTERM);
    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    if (!seen) {
        return std::nullopt;
    }
    const auto since_exec = [exec_at](Clock::time_point at) {
        return std::chrono::duration<double, std::milli>(at - exec_at).count();
    };
    return Start{since_exec(seen->first_drawing), since_exec(seen->first_white), usage.ru_maxrss};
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

// What is started in each run, the floor last.
struct Contender {
    const char* name;
    const char* program;
    const char* video_driver;  // SDL_VIDEODRIVER; unset when nothing
    std::vector<double> whites_ms;
    std::vector<double> pictures_ms;
    std::vector<double> peaks_mb;
    std::vector<double> white_ratios;  // to the floor's of the same run
    std::vector<double> picture_ratios;
};

// One figure of every contender, the floor first: the median with the lowest
// and highest, the ratio of the medians to the floor's and, when `ratios`
// is given, the spread of the ratios within each run.
void print_figure(const char* title, const std::vector<Contender>& contenders,
                  std::vector<double> Contender::*values, const char* unit,
                  std::vector<double> Contender::*ratios) {
    const Contender& floor = contenders.back();
    const double floor_median = spread_of(floor.*values).median;
    std::printf("\n%s\n", title);
    for (std::size_t i = 0; i < contenders.size(); ++i) {
        // The floor first, then the others in their order.
        const Contender& contender = contenders[(i + contenders.size() - 1) % contenders.size()];
        const Spread spread = spread_of(contender.*values);
        std::printf("  %-38s %7.1f %s (%.1f to %.1f)", contender.name, spread.median, unit,
                    spread.low, spread.high);
        if (&contender == &floor) {
            std::printf("   the floor\n");
            continue;
        }
        std::printf("   %5.2f x", spread.median / floor_median);
        if (ratios != nullptr) {
            const Spread within = spread_of(contender.*ratios);
            std::printf(", within each run %.2f x (%.2f to %.2f)", within.median, within.low,
                        within.high);
        }
        std::printf("\n");
    }
}

// A session bus for the runs: a dbus-daemon of the benchmark's own, its
// address put in the environment that every program is started with. Ended,
// by its process id, when the benchmark ends.
class SessionBus {
  public:
    static std::optional<SessionBus> start() {
        FILE* out =
            popen("dbus-daemon --session --fork --nopidfile --print-address=1 --print-pid=1", "r");
        if (out == nullptr) {
            return std::nullopt;
        }
        std::array<char, 512> address{};
        std::array<char, 32> pid{};
        const bool read = std::fgets(address.data(), address.size(), out) != nullptr &&
                          std::fgets(pid.data(), pid.size(), out) != nullptr;
        if (pclose(out) != 0 || !read) {
            return std::nullopt;
        }
        std::string text = address.data();
        text.erase(text.find_last_not_of('\n') + 1);
        setenv("DBUS_SESSION_BUS_ADDRESS", text.c_str(), 1);
        return SessionBus(static_cast<pid_t>(std::atol(pid.data())));
    }
    SessionBus(SessionBus&& other) noexcept : pid_(std::exchange(other.pid_, -1)) {}
    SessionBus(const SessionBus&) = delete;
    SessionBus& operator=(const SessionBus&) = delete;
    SessionBus& operator=(SessionBus&&) = delete;
    ~SessionBus() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
        }
    }

  private:
    explicit SessionBus(pid_t pid) : pid_(pid) {}
    pid_t pid_;
};

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::atoi(argv[1]) : 15;
    const char* other_stars = argc > 2 ? argv[2] : nullptr;
    std::string why_not;
    const auto server = stars_test::XvfbServer::start(why_not, "1280x1024x24");
    if (server == nullptr) {
        std::printf("no Xvfb: %s\n", why_not.c_str());
        return 1;
    }
    const std::optional<SessionBus> bus = SessionBus::start();
    if (!bus) {
        std::printf("no dbus-daemon: every program gets DBUS_SESSION_BUS_ADDRESS=disabled:\n");
        setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
    }
    std::unique_ptr<stars_test::WindowManager> manager;
    if (const char* wm = std::getenv("WM"); wm != nullptr && std::string_view(wm) == "openbox") {
        manager = stars_test::WindowManager::start(*server, why_not);
        if (manager == nullptr) {
            std::printf("no openbox: %s\n", why_not.c_str());
            return 1;
        }
        std::printf("openbox manages the windows\n");
    }
    std::optional<ScreenWatch> watch = ScreenWatch::open(server->display());
    if (!watch) {
        std::printf("no connection to Xvfb, or no DAMAGE extension\n");
        return 1;
    }
    // SDL_VIDEODRIVER=x11,x11 names x11 not alone: SDL goes to the X server
    // all the same, after the trial of SDL's start in a child process that
    // any driver other than X11 alone is given. The price of that child.
    std::vector<Contender> contenders = {
        {"stars", STARS_PROGRAM, nullptr, {}, {}, {}, {}, {}},
        {"stars, SDL's start tried in a child", STARS_PROGRAM, "x11,x11", {}, {}, {}, {}, {}},
    };
    if (other_stars != nullptr) {
        contenders.push_back({other_stars, other_stars, nullptr, {}, {}, {}, {}, {}});
    }
    contenders.push_back(
        {"minimal SDL2 program", MINIMAL_WINDOW_PROGRAM, nullptr, {}, {}, {}, {}, {}});
    const int count = static_cast<int>(contenders.size());
    std::printf("each run, in ms from exec: first white / first picture, and the peak memory:");
    for (const Contender& contender : contenders) {
        std::printf(" [%s]", contender.name);
    }
    std::printf("\n");
    int left_out = 0;
    for (int run = 0; run < runs; ++run) {
        std::vector<std::optional<Start>> started(contenders.size());
        for (int turn = 0; turn < count; ++turn) {
            const int which = (run + turn) % count;
            const Contender& contender = contenders[static_cast<std::size_t>(which)];
            started[static_cast<std::size_t>(which)] =
                start_once(contender.program, contender.video_driver, server->display(), *watch);
        }
        // A run counts for all or none of them, so that the runs stay paired.
        if (!std::ranges::all_of(started, [](const auto& start) { return start.has_value(); })) {
            ++left_out;
            std::printf("run %2d: left out, no white within 10 s from", run + 1);
            for (std::size_t which = 0; which < contenders.size(); ++which) {
                if (!started[which]) {
                    std::printf(" [%s]", contenders[which].name);
                }
            }
            std::printf("\n");
            continue;
        }
        std::vector<Start> got;
        for (std::size_t which = 0; which < contenders.size(); ++which) {
            got.push_back(*started[which]);
            contenders[which].whites_ms.push_back(got.back().first_white_ms);
            contenders[which].pictures_ms.push_back(got.back().first_picture_ms);
            contenders[which].peaks_mb.push_back(static_cast<double>(got.back().peak_kib) / 1024.0);
        }
        std::printf("run %2d:", run + 1);
        for (std::size_t which = 0; which < contenders.size(); ++which) {
            contenders[which].white_ratios.push_back(got[which].first_white_ms /
                                                     got.back().first_white_ms);
            contenders[which].picture_ratios.push_back(got[which].first_picture_ms /
                                                       got.back().first_picture_ms);
            std::printf("   %6.1f / %6.1f ms %5.1f MB", got[which].first_white_ms,
                        got[which].first_picture_ms,
                        static_cast<double>(got[which].peak_kib) / 1024.0);
        }
        std::printf("\n");
        (void)std::fflush(stdout);
    }
    if (left_out == runs) {
        return 1;
    }
    std::printf(
        "\n%d runs each (%d left out): median (lowest to highest), the ratio to the floor's "
        "median (%s) and the ratios within each run\n",
        runs - left_out, left_out, contenders.back().name);
    print_figure("exec to the first white", contenders, &Contender::whites_ms, "ms",
                 &Contender::white_ratios);
    print_figure("exec to the first picture", contenders, &Contender::pictures_ms, "ms",
                 &Contender::picture_ratios);
    print_figure("peak memory (ru_maxrss)", contenders, &Contender::peaks_mb, "MB", nullptr);
}
