#include "platform/window/window_picture.hpp"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/printable.hpp"
#include "platform/window/renderer_picture.hpp"
#include "platform/window/surface_picture.hpp"

namespace platform {

namespace {

// The words of the driver and of SDL_RENDER_DRIVER are outside text: escaped.
void log_choice(const std::string& text) {
    if (std::getenv("STARS_DEBUG") != nullptr) {
        (void)std::fprintf(stderr, "stars: %s\n", common::printable(text).c_str());
    }
}

// The program's own scale, when the window has a surface to draw on.
std::unique_ptr<WindowPicture> surface_picture(SDL_Window* window, std::string& why_not) {
    if (SDL_GetWindowSurface(window) == nullptr) {
        const std::string sdl_error = SDL_GetError();
        why_not = "the window has no surface to draw on" +
                  (sdl_error.empty() ? std::string{} : " (" + sdl_error + ")");
        return nullptr;
    }
    return std::make_unique<SurfacePicture>(window);
}

}  // namespace

std::unique_ptr<WindowPicture> make_window_picture(SDL_Window* window, const DrawingChoice& choice,
                                                   std::string& why_not) {
    if (!choice.renderer) {
        log_choice("drawing in software: " + choice.why);
        return surface_picture(window, why_not);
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
        return surface_picture(window, why_not);
    }
    const FoundRenderer found = describe(renderer);
    // The user's choice stands, unless SDL fell back on its own software renderer.
    if (found.name == "software" || (!user_chose && is_software(found))) {
        SDL_DestroyRenderer(renderer);
        log_choice("drawing in software: " + software_rasteriser_reason(found));
        return surface_picture(window, why_not);
    }
    log_choice("drawing with SDL's " + found.name + " renderer" +
               (found.gl_renderer.empty() ? std::string{} : " on " + found.gl_renderer));
    return std::make_unique<RendererPicture>(renderer);
}

}  // namespace platform
