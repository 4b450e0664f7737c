#include "platform/window/sdl_window.hpp"

#include <string>
#include <string_view>

#include "platform/window/first_window_size.hpp"
#include "platform/window/sdl_keys.hpp"
#include "platform/window/window_identity.hpp"
#include "platform/window/window_picture.hpp"
#include "platform/window/x11_frame_estimate.hpp"
#include "platform/window/x11_window.hpp"

namespace platform {

namespace {

constexpr int default_refresh_hz = 60;
constexpr const char* window_title = "stars";

// The first size follows the usable area of the display the window opens on
// (first_window_size.hpp); 640 x 480 when SDL cannot tell it. The window
// manager is asked for its frame only on X11 and where the frame decides
// the size, which costs a round trip to it.
WindowExtent initial_size() {
    SDL_Rect usable{0, 0, 0, 0};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0) {
        return {640, 480};
    }
    FrameExtent frame = frame_allowance;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver != nullptr && std::string_view(driver) == "x11" &&
        frame_decides_first_size(usable.w, usable.h)) {
        frame = told_frame().value_or(frame_allowance);
    }
    return first_window_size(usable.w, usable.h, frame);
}

}  // namespace

std::unique_ptr<SdlWindow> SdlWindow::open(std::unique_ptr<SdlVideo> video, std::string& why_not) {
    const DrawingChoice& choice = video->drawing();
    // Made for OpenGL from the start when a GL renderer is to draw, so that SDL
    // does not make the X window anew for it.
    // High-DPI: on a scaled Wayland output the window gets the output's pixels
    // and the picture is scaled to them, sharp, not enlarged by the compositor.
    constexpr Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    const WindowExtent size = initial_size();
    SDL_Window* window = nullptr;
    if (choice.renderer) {
        window = SDL_CreateWindow(window_title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  size.width_px, size.height_px, flags | SDL_WINDOW_OPENGL);
    }
    if (window == nullptr) {
        window = SDL_CreateWindow(window_title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  size.width_px, size.height_px, flags);
    }
    if (window == nullptr) {
        why_not = std::string("the window cannot be opened (") + SDL_GetError() + ")";
        return nullptr;
    }
    std::unique_ptr<WindowPicture> picture = make_window_picture(window, choice, why_not);
    if (picture == nullptr) {
        SDL_DestroyWindow(window);
        return nullptr;
    }
    return std::unique_ptr<SdlWindow>(new SdlWindow(std::move(video), window, std::move(picture)));
}

SdlWindow::SdlWindow(std::unique_ptr<SdlVideo> video, SDL_Window* window,
                     std::unique_ptr<WindowPicture> picture)
    : video_(std::move(video)), window_(window), picture_(std::move(picture)) {
    watch_for_destruction(window_);
    SDL_StartTextInput();
}

SdlWindow::~SdlWindow() {
    picture_.reset();
    SDL_DestroyWindow(window_);
    // The destruction of a window that another client destroyed brings errors
    // too; they are taken while the watch is on, which ends before SDL's video.
    end_destruction_watch();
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

void SdlWindow::handle_events(pc::KeyBuffer& keys) {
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
void SdlWindow::handle_key_press(const SDL_KeyboardEvent& event, pc::KeyBuffer& keys) {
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
        place_window_area(window_, windowed_, frame_shift_);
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
            place_window_area(window_, display, frame_shift_);
            covers_display_ = true;
            break;
        }
    }
}

void SdlWindow::set_icon(const WindowIcon& icon) {
    set_window_icon(window_, icon);
}

bool SdlWindow::visible() const {
    return (SDL_GetWindowFlags(window_) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) == 0;
}

void SdlWindow::present(const pc::ScreenFrame& frame) {
    if (!visible()) {
        redraw_needed_ = redraw_needed_ || !frame.changes.empty();
        return;
    }
    if (!redraw_needed_ && frame.changes.empty()) {
        return;
    }
    picture_->draw(frame, redraw_needed_);
    redraw_needed_ = false;
    if (!pointer_hidden_) {
        // Once the first picture is out: hiding the pointer has the cursor
        // library search the cursor themes, which the picture need not wait for.
        SDL_ShowCursor(SDL_DISABLE);
        pointer_hidden_ = true;
    }
}

}  // namespace platform
