#include "platform/screen/sdl_window.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/screen/sdl_keys.hpp"
#include "platform/screen/window_picture.hpp"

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

std::unique_ptr<SdlWindow> SdlWindow::open() {
    // SIGINT and SIGTERM keep their meaning: the run-time decides about breaks.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The window surface of our own scaling is the X server's shared memory,
    // not a texture of a software OpenGL.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    const DrawingChoice choice = choose_drawing();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        return nullptr;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || !shows_a_window(driver)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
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
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    std::unique_ptr<WindowPicture> picture = make_window_picture(window, choice);
    return std::unique_ptr<SdlWindow>(new SdlWindow(window, std::move(picture)));
}

SdlWindow::SdlWindow(SDL_Window* window, std::unique_ptr<WindowPicture> picture)
    : window_(window), picture_(std::move(picture)) {
    SDL_ShowCursor(SDL_DISABLE);
    SDL_StartTextInput();
}

SdlWindow::~SdlWindow() {
    picture_.reset();
    SDL_DestroyWindow(window_);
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
                for (std::string& key : key_texts_of_input(event.text.text)) {
                    keys.push(std::move(key));
                }
                break;
            default:
                break;
        }
    }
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

void SdlWindow::handle_key_press(const SDL_KeyboardEvent& event, KeyBuffer& keys) {
    const SDL_Keycode key = event.keysym.sym;
    const std::uint16_t modifiers = event.keysym.mod;
    if ((key == SDLK_RETURN || key == SDLK_KP_ENTER) && (modifiers & KMOD_ALT) != 0) {
        if (event.repeat == 0) {
            toggle_full_screen();
        }
        return;
    }
    if (auto text = key_text_of_press(key, modifiers)) {
        keys.push(std::move(*text));
    }
}

void SdlWindow::toggle_full_screen() {
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    redraw_needed_ = true;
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
