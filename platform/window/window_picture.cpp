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

}  // namespace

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
