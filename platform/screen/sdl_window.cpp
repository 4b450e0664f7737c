#include "platform/screen/sdl_window.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/screen/display_environment.hpp"
#include "platform/screen/palette.hpp"
#include "platform/screen/sdl_keys.hpp"
#include "platform/screen/window_picture.hpp"
#include "platform/screen/window_probe.hpp"
#include "platform/screen/x11_window.hpp"

namespace platform {

namespace {

constexpr int initial_width_px = 640;
constexpr int initial_height_px = 480;
constexpr int default_refresh_hz = 60;
constexpr const char* window_title = "stars";

bool equal_ignoring_case(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        const auto lower = [](char c) {
            return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
        };
        return lower(x) == lower(y);
    });
}

// Whether SDL_VIDEODRIVER (a name or a comma-separated list) names `driver`.
bool user_asked_for(std::string_view driver) {
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (asked == nullptr) {
        return false;
    }
    std::string_view names = asked;
    while (!names.empty()) {
        const std::size_t comma = names.find(',');
        if (equal_ignoring_case(names.substr(0, comma), driver)) {
            return true;
        }
        names = comma == std::string_view::npos ? std::string_view{} : names.substr(comma + 1);
    }
    return false;
}

bool shows_a_window(std::string_view driver) {
    const bool invisible = driver == "offscreen" || driver == "dummy";
    return !invisible || user_asked_for(driver);
}

}  // namespace

namespace {

// Starts SDL's video on the driver the environment names (none tried where no
// display is named, so no driver has its say on standard error) and checks
// that the driver shows windows. False, with the reason, otherwise.
bool start_video(std::string& why_not, const std::function<void()>& before_start = {}) {
    const DisplayEnvironment environment = DisplayEnvironment::of_process();
    if (std::optional<std::string> missing = missing_display(environment)) {
        why_not = std::move(*missing);
        return false;
    }
    if (const std::optional<std::string> driver = driver_to_ask_for(environment)) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, driver->c_str());
    }
    // SIGINT and SIGTERM keep their meaning: the run-time decides about breaks.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The window surface of our own scaling is the X server's shared memory,
    // not a texture of a software OpenGL.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (before_start) {
        before_start();
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        why_not = unreachable_display(environment, SDL_GetError());
        return false;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || !shows_a_window(driver)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        why_not = unreachable_display(environment, "");
        return false;
    }
    return true;
}

}  // namespace

std::unique_ptr<SdlWindow> SdlWindow::open(std::string* why_not) {
    const auto refused = [why_not](std::string reason) {
        if (why_not != nullptr) {
            *why_not = std::move(reason);
        }
        return nullptr;
    };
    // The way of drawing is looked for before SDL's video starts here: the
    // look runs in a child process.
    DrawingChoice choice;
    if (std::string no_video; !start_video(no_video, [&choice] { choice = choose_drawing(); })) {
        return refused(std::move(no_video));
    }
    // Made for OpenGL from the start when a GL renderer is to draw, so that SDL
    // does not make the X window anew for it.
    constexpr Uint32 flags = SDL_WINDOW_RESIZABLE;
    SDL_Window* window = nullptr;
    if (choice.renderer) {
        window = SDL_CreateWindow(window_title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  initial_width_px, initial_height_px, flags | SDL_WINDOW_OPENGL);
    }
    if (window == nullptr) {
        window = SDL_CreateWindow(window_title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  initial_width_px, initial_height_px, flags);
    }
    if (window == nullptr) {
        std::string reason = std::string("the window cannot be opened (") + SDL_GetError() + ")";
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return refused(std::move(reason));
    }
    std::unique_ptr<WindowPicture> picture = make_window_picture(window, choice);
    return std::unique_ptr<SdlWindow>(new SdlWindow(window, std::move(picture)));
}

SdlWindow::SdlWindow(SDL_Window* window, std::unique_ptr<WindowPicture> picture)
    : window_(window), picture_(std::move(picture)) {
    watch_for_destruction(window_);
    SDL_ShowCursor(SDL_DISABLE);
    SDL_StartTextInput();
}

SdlWindow::~SdlWindow() {
    picture_.reset();
    SDL_DestroyWindow(window_);
    // The destruction of a window that another client destroyed brings errors
    // too; they are taken while the watch is on.
    end_destruction_watch();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

std::chrono::nanoseconds SdlWindow::refresh_period() const {
    SDL_DisplayMode mode{};
    int hz = default_refresh_hz;
    if (SDL_GetDesktopDisplayMode(SDL_GetWindowDisplayIndex(window_), &mode) == 0 &&
        mode.refresh_rate > 0) {
        hz = mode.refresh_rate;
    }
    return std::chrono::nanoseconds(1'000'000'000 / hz);
}

void SdlWindow::handle_events(KeyBuffer& keys) {
    // One pump per call: each pump asks the X server, which costs microseconds.
    SDL_PumpEvents();
    SDL_Event event{};
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
        switch (event.type) {
            case SDL_QUIT:
                closed_ = true;
                break;
            case SDL_WINDOWEVENT:
                handle_window_event(event.window);
                break;
            case SDL_KEYDOWN:
                handle_key_press(event.key, keys);
                break;
            case SDL_TEXTINPUT:
                key_translation_.text(event.text.text, keys);
                break;
            case SDL_SYSWMEVENT:
                note_window_system_event(event.syswm.msg);
                break;
            default:
                break;
        }
    }
    key_translation_.end_of_events(keys);
}

bool SdlWindow::closed() const {
    return closed_ || destroyed_by_another_client();
}

void SdlWindow::handle_window_event(const SDL_WindowEvent& event) {
    switch (event.event) {
        case SDL_WINDOWEVENT_CLOSE:
            closed_ = true;
            break;
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            redraw_needed_ = true;
            break;
        default:
            break;
    }
}

// Alt+Enter and PrintScreen are the window's own keys, once per press (key
// repeat ignored); neither gives a key text.
void SdlWindow::handle_key_press(const SDL_KeyboardEvent& event, KeyBuffer& keys) {
    const SDL_Keycode key = event.keysym.sym;
    const bool first = event.repeat == 0;
    if ((key == SDLK_RETURN || key == SDLK_KP_ENTER) && (event.keysym.mod & KMOD_ALT) != 0 &&
        first) {
        toggle_full_screen();
    }
    if (key == SDLK_PRINTSCREEN && first) {
        screenshot_asked_ = true;
    }
    key_translation_.press(event.keysym, keys);
}

// The state is looked at anew at each press, where the window system keeps it,
// so that a second press always brings the window back.
void SdlWindow::toggle_full_screen() {
    redraw_needed_ = true;
    if (covers_display_) {
        SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
        SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
        covers_display_ = false;
        return;
    }
    switch (full_screen_way(window_)) {
        case FullScreenWay::sdl: {
            const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
            SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
            break;
        }
        case FullScreenWay::window_manager:
            ask_for_full_screen(window_, !shown_full_screen(window_));
            break;
        case FullScreenWay::cover_the_display: {
            SDL_Rect display{};
            if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window_), &display) != 0) {
                break;
            }
            SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
            SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
            SDL_SetWindowPosition(window_, display.x, display.y);
            SDL_SetWindowSize(window_, display.w, display.h);
            covers_display_ = true;
            break;
        }
    }
}

bool SdlWindow::visible() const {
    return (SDL_GetWindowFlags(window_) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) == 0;
}

void SdlWindow::present(ScreenMemory& screen) {
    if (!visible() || (!redraw_needed_ && !screen.has_changes())) {
        return;
    }
    picture_->draw(screen, redraw_needed_);
    redraw_needed_ = false;
}

}  // namespace platform

namespace platform {

bool graphical_display_usable() {
    if (std::string ignored; !start_video(ignored)) {
        return false;
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return true;
}

}  // namespace platform
