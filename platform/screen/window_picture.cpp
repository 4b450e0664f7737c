#include "platform/screen/window_picture.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/screen/palette.hpp"
#include "platform/screen/picture_scaler.hpp"

namespace platform {

namespace {

constexpr unsigned gl_renderer_name = 0x1F01;  // GL_RENDERER

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
}

bool equal_ignoring_case(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return lower(x) == lower(y); });
}

bool contains_ignoring_case(std::string_view text, std::string_view part) {
    return std::search(text.begin(), text.end(), part.begin(), part.end(),
                       [](char a, char b) { return lower(a) == lower(b); }) != text.end();
}

void log_choice(const std::string& text) {
    if (std::getenv("STARS_DEBUG") != nullptr) {
        (void)std::fprintf(stderr, "stars: %s\n", text.c_str());
    }
}

SDL_Rect sdl_rect(const PictureRect& rect, int x, int y) {
    return SDL_Rect{rect.left + x, rect.top + y, rect.right - rect.left, rect.bottom - rect.top};
}

// The program's own scale into the window surface, which SDL hands to the X
// server as shared memory: only the window pixels that show a change are
// computed and sent.
class SurfacePicture final : public WindowPicture {
  public:
    explicit SurfacePicture(SDL_Window* window) : window_(window) {}
    ~SurfacePicture() override {
        if (shadow_ != nullptr) {
            SDL_FreeSurface(shadow_);
        }
    }
    SurfacePicture(const SurfacePicture&) = delete;
    SurfacePicture& operator=(const SurfacePicture&) = delete;

    void draw(ScreenMemory& screen, bool whole) override;

  private:
    bool prepare(SDL_Surface* surface, int picture_width_px);

    SDL_Window* window_;
    SDL_Surface* surface_ = nullptr;  // the window's, as last seen
    int surface_width_ = 0;
    int surface_height_ = 0;
    // For a window surface whose pixels are not 32 bits of 8-bit channels:
    // scaled into here, then converted by SDL's blit.
    SDL_Surface* shadow_ = nullptr;
    PictureRect area_{};
    int picture_width_px_ = 0;
    bool drawn_ = false;
    PictureScaler scaler_;
    std::array<std::uint32_t, 256> colours_{};
    std::vector<std::uint8_t> indices_;
    std::vector<PictureRect> changes_;
    std::vector<SDL_Rect> rects_;
};

// True when the layout changed and everything must be drawn.
bool SurfacePicture::prepare(SDL_Surface* surface, int picture_width_px) {
    if (surface == surface_ && surface->w == surface_width_ && surface->h == surface_height_ &&
        picture_width_px == picture_width_px_ && drawn_) {
        return false;
    }
    surface_ = surface;
    surface_width_ = surface->w;
    surface_height_ = surface->h;
    picture_width_px_ = picture_width_px;
    area_ = picture_area(surface->w, surface->h);
    scaler_.set_geometry(picture_width_px, ScreenMemory::height_px, area_.right - area_.left,
                         area_.bottom - area_.top);
    const Uint32 format = surface->format->format;
    const bool direct = SDL_PIXELTYPE(format) == SDL_PIXELTYPE_PACKED32 &&
                        SDL_PIXELLAYOUT(format) == SDL_PACKEDLAYOUT_8888;
    if (shadow_ != nullptr) {
        SDL_FreeSurface(shadow_);
        shadow_ = nullptr;
    }
    if (!direct) {
        shadow_ =
            SDL_CreateRGBSurfaceWithFormat(0, surface->w, surface->h, 32, SDL_PIXELFORMAT_ARGB8888);
    }
    const SDL_PixelFormat* target_format = shadow_ != nullptr ? shadow_->format : surface->format;
    const Palette& palette = default_palette();
    for (std::size_t i = 0; i < palette.size(); ++i) {
        const std::uint32_t argb = argb_of(palette[i]);
        colours_[i] = SDL_MapRGB(target_format, static_cast<Uint8>(argb >> 16U),
                                 static_cast<Uint8>(argb >> 8U), static_cast<Uint8>(argb));
    }
    return true;
}

void SurfacePicture::draw(ScreenMemory& screen, bool whole) {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (surface == nullptr || surface->w <= 0 || surface->h <= 0) {
        drawn_ = false;  // everything, once there is a surface again
        return;
    }
    whole = prepare(surface, screen.picture_width_px()) || whole;
    screen.take_changes(changes_);
    if (changes_.empty() && !whole) {
        return;
    }
    SDL_Surface* target = shadow_ != nullptr ? shadow_ : surface;
    if (target == nullptr || SDL_LockSurface(target) != 0) {
        drawn_ = false;
        return;
    }
    screen.draw_picture(indices_);
    const std::ptrdiff_t pitch = target->pitch / 4;
    auto* area = static_cast<std::uint32_t*>(target->pixels) + area_.top * pitch + area_.left;
    rects_.clear();
    if (whole) {
        changes_.assign(1, PictureRect{0, 0, picture_width_px_, ScreenMemory::height_px});
        for (int y = 0; y < target->h; ++y) {
            auto* line = static_cast<std::uint32_t*>(target->pixels) + y * pitch;
            std::fill(line, line + target->w, colours_[0]);
        }
    }
    for (const PictureRect& change : changes_) {
        const PictureRect written = scaler_.scale(indices_, colours_, change, area, pitch);
        rects_.push_back(sdl_rect(written, area_.left, area_.top));
    }
    SDL_UnlockSurface(target);
    if (whole) {
        rects_.assign(1, SDL_Rect{0, 0, surface->w, surface->h});
    }
    if (shadow_ != nullptr) {
        for (SDL_Rect rect : rects_) {
            SDL_BlitSurface(shadow_, &rect, surface, &rect);
        }
    }
    SDL_UpdateWindowSurfaceRects(window_, rects_.data(), static_cast<int>(rects_.size()));
    drawn_ = true;
}

// A GPU's renderer: the changed parts of the picture go into a texture of its
// own size; the GPU scales it by a whole multiple without smoothing, then
// smoothly down to the 4:3 area, which leaves even pixels with only the
// straddling window row or column mixed.
class RendererPicture final : public WindowPicture {
  public:
    explicit RendererPicture(SDL_Renderer* renderer) : renderer_(renderer) {
        const Palette& palette = default_palette();
        for (std::size_t i = 0; i < palette.size(); ++i) {
            colours_[i] = argb_of(palette[i]);
        }
    }
    ~RendererPicture() override {
        if (upscaled_ != nullptr) {
            SDL_DestroyTexture(upscaled_);
        }
        if (picture_ != nullptr) {
            SDL_DestroyTexture(picture_);
        }
        SDL_DestroyRenderer(renderer_);
    }
    RendererPicture(const RendererPicture&) = delete;
    RendererPicture& operator=(const RendererPicture&) = delete;

    void draw(ScreenMemory& screen, bool whole) override;

  private:
    bool prepare_textures(int picture_width_px, const SDL_Rect& area, bool& recreated);
    void convert(const PictureRect& part);

    SDL_Renderer* renderer_;
    SDL_Texture* picture_ = nullptr;   // the screen at its own size
    SDL_Texture* upscaled_ = nullptr;  // a whole multiple of it, at least the area
    int picture_width_px_ = 0;
    int upscaled_width_px_ = 0;
    int upscaled_height_px_ = 0;
    std::array<std::uint32_t, 256> colours_{};  // the palette as the texture's pixels
    std::vector<std::uint8_t> indices_;
    std::vector<PictureRect> changes_;
};

bool RendererPicture::prepare_textures(int picture_width_px, const SDL_Rect& area,
                                       bool& recreated) {
    if (picture_ == nullptr || picture_width_px != picture_width_px_) {
        if (picture_ != nullptr) {
            SDL_DestroyTexture(picture_);
        }
        picture_ =
            SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                              picture_width_px, ScreenMemory::height_px);
        picture_width_px_ = picture_width_px;
        recreated = true;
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

void RendererPicture::convert(const PictureRect& part) {
    const SDL_Rect rect = sdl_rect(part, 0, 0);
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(picture_, &rect, &pixels, &pitch) != 0) {
        return;
    }
    for (int y = part.top; y < part.bottom; ++y) {
        auto* line = reinterpret_cast<std::uint32_t*>(
            static_cast<std::uint8_t*>(pixels) + static_cast<std::ptrdiff_t>(y - part.top) * pitch);
        const std::uint8_t* source = &indices_[static_cast<std::size_t>(y) * picture_width_px_];
        for (int x = part.left; x < part.right; ++x) {
            line[x - part.left] = colours_[source[x]];
        }
    }
    SDL_UnlockTexture(picture_);
}

void RendererPicture::draw(ScreenMemory& screen, bool whole) {
    int width = 0;
    int height = 0;
    SDL_GetRendererOutputSize(renderer_, &width, &height);
    const SDL_Rect area = sdl_rect(picture_area(width, height), 0, 0);
    bool recreated = false;
    if (area.w <= 0 || area.h <= 0 ||
        !prepare_textures(screen.picture_width_px(), area, recreated)) {
        return;
    }
    screen.take_changes(changes_);
    if (changes_.empty() && !whole && !recreated) {
        return;
    }
    screen.draw_picture(indices_);
    if (recreated) {
        changes_.assign(1, PictureRect{0, 0, picture_width_px_, ScreenMemory::height_px});
    }
    for (const PictureRect& change : changes_) {
        convert(change);
    }
    SDL_SetRenderTarget(renderer_, upscaled_);
    SDL_RenderCopy(renderer_, picture_, nullptr, nullptr);
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, upscaled_, nullptr, &area);
    SDL_RenderPresent(renderer_);
}

// The GL renderer string of the renderer just made current, or empty.
std::string gl_renderer_of_current_context() {
    using GetString = const unsigned char* (*)(unsigned int);
    if (SDL_GL_GetCurrentContext() == nullptr) {
        return {};
    }
    const auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* name = get_string != nullptr ? get_string(gl_renderer_name) : nullptr;
    return name != nullptr ? std::string(reinterpret_cast<const char*>(name)) : std::string{};
}

struct FoundRenderer {
    std::string name;
    std::string gl_renderer;  // empty for a renderer that is not OpenGL
};

FoundRenderer describe(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer, &info);
    FoundRenderer found;
    found.name = info.name != nullptr ? info.name : "";
    if (found.name.starts_with("opengl")) {
        found.gl_renderer = gl_renderer_of_current_context();
    }
    return found;
}

// In the child: the accelerated renderer of a hidden window, as its name and
// GL renderer string on two lines; nothing when there is none.
std::string look_at_accelerated_renderer() {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        return {};
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || std::string_view(driver) == "offscreen" ||
        std::string_view(driver) == "dummy") {
        return {};
    }
    SDL_Window* window = SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 1,
                                          1, SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
    SDL_Renderer* renderer =
        window == nullptr
            ? nullptr
            : SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    if (renderer == nullptr) {
        return {};
    }
    const FoundRenderer found = describe(renderer);
    return found.name + "\n" + found.gl_renderer + "\n";
}

constexpr std::chrono::seconds probe_timeout{3};

// What look_at_accelerated_renderer() gives in a child process; nothing when
// the child fails or takes longer than the probe timeout.
std::optional<FoundRenderer> probe_in_child() {
    int pipe_fds[2] = {-1, -1};
    if (pipe2(pipe_fds, O_CLOEXEC) != 0) {
        return std::nullopt;
    }
    const pid_t child = fork();
    if (child == 0) {
        close(pipe_fds[0]);
        const std::string found = look_at_accelerated_renderer();
        std::size_t written = 0;
        while (written < found.size()) {
            const ssize_t n = write(pipe_fds[1], found.data() + written, found.size() - written);
            if (n <= 0) {
                break;
            }
            written += static_cast<std::size_t>(n);
        }
        _exit(0);  // no exit handlers: they belong to the parent
    }
    close(pipe_fds[1]);
    if (child < 0) {
        close(pipe_fds[0]);
        return std::nullopt;
    }
    std::string text;
    bool ended = false;
    const auto deadline = std::chrono::steady_clock::now() + probe_timeout;
    while (!ended) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd ready{pipe_fds[0], POLLIN, 0};
        if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) == 0) {
            break;
        }
        char buffer[256];
        const ssize_t got = read(pipe_fds[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        ended = got <= 0;
        if (got > 0) {
            text.append(buffer, static_cast<std::size_t>(got));
        }
    }
    close(pipe_fds[0]);
    if (!ended) {
        kill(child, SIGKILL);
    }
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
    const std::size_t end_of_name = text.find('\n');
    if (!ended || end_of_name == std::string::npos || end_of_name == 0) {
        return std::nullopt;
    }
    const std::size_t end_of_gl = text.find('\n', end_of_name + 1);
    return FoundRenderer{text.substr(0, end_of_name),
                         text.substr(end_of_name + 1, end_of_gl - end_of_name - 1)};
}

std::string software_rasteriser_reason(const FoundRenderer& found) {
    return "SDL's " + found.name + " renderer" +
           (found.gl_renderer.empty() ? std::string{} : " runs on " + found.gl_renderer) +
           ", a software rasteriser";
}

bool is_software(const FoundRenderer& found) {
    return found.name == "software" || is_software_rasteriser(found.gl_renderer);
}

// The renderer the user named in SDL_RENDER_DRIVER; empty when none.
std::string_view renderer_asked() {
    const char* asked = std::getenv("SDL_RENDER_DRIVER");
    return asked != nullptr ? std::string_view(asked) : std::string_view{};
}

}  // namespace

bool is_software_rasteriser(std::string_view gl_renderer) {
    for (const std::string_view name : {"llvmpipe", "softpipe", "swrast", "software rasterizer"}) {
        if (contains_ignoring_case(gl_renderer, name)) {
            return true;
        }
    }
    return false;
}

DrawingChoice choose_drawing() {
    if (!renderer_asked().empty()) {
        if (equal_ignoring_case(renderer_asked(), "software")) {
            return DrawingChoice{false, "SDL_RENDER_DRIVER=software"};
        }
        return DrawingChoice{true, {}};
    }
    const std::optional<FoundRenderer> found = probe_in_child();
    if (!found) {
        return DrawingChoice{false, "no accelerated renderer"};
    }
    if (is_software(*found)) {
        return DrawingChoice{false, software_rasteriser_reason(*found)};
    }
    return DrawingChoice{true, {}};
}

std::unique_ptr<WindowPicture> make_window_picture(SDL_Window* window,
                                                   const DrawingChoice& choice) {
    if (!choice.renderer) {
        log_choice("drawing in software: " + choice.why);
        return std::make_unique<SurfacePicture>(window);
    }
    // SDL takes the user's SDL_RENDER_DRIVER first by itself.
    const bool user_chose = !renderer_asked().empty();
    Uint32 flags = SDL_RENDERER_TARGETTEXTURE;
    if (!user_chose) {
        flags |= SDL_RENDERER_ACCELERATED;
    }
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, flags);
    if (renderer == nullptr) {
        log_choice(std::string("drawing in software: no renderer (") + SDL_GetError() + ")");
        return std::make_unique<SurfacePicture>(window);
    }
    const FoundRenderer found = describe(renderer);
    // The user's choice stands, unless SDL fell back on its own software renderer.
    if (found.name == "software" || (!user_chose && is_software(found))) {
        SDL_DestroyRenderer(renderer);
        log_choice("drawing in software: " + software_rasteriser_reason(found));
        return std::make_unique<SurfacePicture>(window);
    }
    log_choice("drawing with SDL's " + found.name + " renderer" +
               (found.gl_renderer.empty() ? std::string{} : " on " + found.gl_renderer));
    return std::make_unique<RendererPicture>(renderer);
}

}  // namespace platform
