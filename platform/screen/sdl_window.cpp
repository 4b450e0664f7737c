#include "platform/screen/sdl_window.hpp"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "platform/screen/display_environment.hpp"
#include "platform/screen/palette.hpp"
#include "platform/screen/sdl_keys.hpp"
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
bool start_video(std::string& why_not) {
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
    if (std::string no_video; !start_video(no_video)) {
        return refused(std::move(no_video));
    }
    // The default framebuffer goes through software OpenGL at most of a core.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_Window* window =
        SDL_CreateWindow(window_title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         initial_width_px, initial_height_px, SDL_WINDOW_RESIZABLE);
    SDL_Renderer* renderer =
        window == nullptr
            ? nullptr
            : SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    if (renderer == nullptr) {
        std::string reason = std::string("the window cannot be opened (") + SDL_GetError() + ")";
        if (window != nullptr) {
            SDL_DestroyWindow(window);
        }
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return refused(std::move(reason));
    }
    return std::unique_ptr<SdlWindow>(new SdlWindow(window, renderer));
}

SdlWindow::SdlWindow(SDL_Window* window, SDL_Renderer* renderer)
    : window_(window), renderer_(renderer) {
    watch_for_destruction(window_);
    SDL_ShowCursor(SDL_DISABLE);
    SDL_StartTextInput();
    const Palette& palette = default_palette();
    colours_.reserve(palette.size());
    for (const PaletteEntry& entry : palette) {
        colours_.push_back(argb_of(entry));
    }
}

SdlWindow::~SdlWindow() {
    if (upscaled_ != nullptr) {
        SDL_DestroyTexture(upscaled_);
    }
    if (picture_ != nullptr) {
        SDL_DestroyTexture(picture_);
    }
    SDL_DestroyRenderer(renderer_);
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

SDL_Rect SdlWindow::viewport() const {
    int width = 0;
    int height = 0;
    SDL_GetRendererOutputSize(renderer_, &width, &height);
    // The largest 4:3 rectangle that fits, bars left and right or above and below.
    const bool wider_than_4_3 = width * 3 > height * 4;
    SDL_Rect area{};
    area.w = wider_than_4_3 ? height * 4 / 3 : width;
    area.h = wider_than_4_3 ? height : width * 3 / 4;
    area.x = (width - area.w) / 2;
    area.y = (height - area.h) / 2;
    return area;
}

bool SdlWindow::prepare_textures(int picture_width_px, const SDL_Rect& area) {
    if (picture_ == nullptr || picture_width_px != picture_width_px_) {
        if (picture_ != nullptr) {
            SDL_DestroyTexture(picture_);
        }
        picture_ =
            SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                              picture_width_px, ScreenMemory::height_px);
        picture_width_px_ = picture_width_px;
        if (picture_ == nullptr) {
            return false;
        }
        SDL_SetTextureScaleMode(picture_, SDL_ScaleModeNearest);
    }
    const int factor_x = std::max(1, (area.w + picture_width_px - 1) / picture_width_px);
    const int factor_y =
        std::max(1, (area.h + ScreenMemory::height_px - 1) / ScreenMemory::height_px);
    const int width = picture_width_px * factor_x;
    const int height = ScreenMemory::height_px * factor_y;
    if (upscaled_ == nullptr || width != upscaled_width_px_ || height != upscaled_height_px_) {
        if (upscaled_ != nullptr) {
            SDL_DestroyTexture(upscaled_);
        }
        upscaled_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                      width, height);
        upscaled_width_px_ = width;
        upscaled_height_px_ = height;
        if (upscaled_ == nullptr) {
            return false;
        }
        SDL_SetTextureScaleMode(upscaled_, SDL_ScaleModeLinear);
    }
    return true;
}

void SdlWindow::convert_picture(const ScreenMemory& screen) {
    screen.draw_picture(indices_);
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(picture_, nullptr, &pixels, &pitch) != 0) {
        return;
    }
    const int width = screen.picture_width_px();
    for (int y = 0; y < ScreenMemory::height_px; ++y) {
        auto* line = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(pixels) +
                                                      static_cast<std::ptrdiff_t>(y) * pitch);
        const std::uint8_t* source = &indices_[static_cast<std::size_t>(y) * width];
        for (int x = 0; x < width; ++x) {
            line[x] = colours_[source[x]];
        }
    }
    SDL_UnlockTexture(picture_);
}

void SdlWindow::present(const ScreenMemory& screen) {
    if (!visible() || (!redraw_needed_ && screen.version() == shown_version_)) {
        return;
    }
    const SDL_Rect area = viewport();
    if (area.w <= 0 || area.h <= 0 || !prepare_textures(screen.picture_width_px(), area)) {
        return;
    }
    convert_picture(screen);
    SDL_SetRenderTarget(renderer_, upscaled_);
    SDL_RenderCopy(renderer_, picture_, nullptr, nullptr);
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, upscaled_, nullptr, &area);
    SDL_RenderPresent(renderer_);
    shown_version_ = screen.version();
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
