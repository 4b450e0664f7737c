#include "platform/window/drawing_choice.hpp"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "common/text.hpp"

namespace platform {

namespace {

constexpr unsigned gl_renderer_name = 0x1F01;  // GL_RENDERER

bool same_ignoring_case(char a, char b) {
    return common::lower_case_byte(a) == common::lower_case_byte(b);
}

bool contains_ignoring_case(std::string_view text, std::string_view part) {
    return std::search(text.begin(), text.end(), part.begin(), part.end(), same_ignoring_case) !=
           text.end();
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

}  // namespace

DrawingChoice choose_drawing(std::string_view asked, const GpuEvidence& gpu) {
    if (!asked.empty()) {
        if (common::equal_ignoring_case(asked, "software")) {
            return DrawingChoice{false, "SDL_RENDER_DRIVER=software"};
        }
        return DrawingChoice{true, {}};
    }
    if (gpu.render_node_drivers.empty()) {
        return DrawingChoice{false, "no GPU (no render node can be opened)"};
    }
    if (!first_gpu_driver(gpu.render_node_drivers)) {
        return DrawingChoice{false, "no GPU (the render node's driver " +
                                        gpu.render_node_drivers.front() + " renders in software)"};
    }
    if (gpu.x_server_renders_directly == false) {
        return DrawingChoice{false, "no GPU (the X server offers no direct rendering)"};
    }
    return DrawingChoice{true, {}};
}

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

std::string software_rasteriser_reason(const FoundRenderer& found) {
    return "SDL's " + found.name + " renderer" +
           (found.gl_renderer.empty() ? std::string{} : " runs on " + found.gl_renderer) +
           ", a software rasteriser";
}

bool is_software(const FoundRenderer& found) {
    return found.name == "software" || is_software_rasteriser(found.gl_renderer);
}

std::string_view renderer_asked() {
    const char* asked = std::getenv("SDL_RENDER_DRIVER");
    return asked != nullptr ? std::string_view(asked) : std::string_view{};
}

bool is_software_rasteriser(std::string_view gl_renderer) {
    for (const std::string_view name : {"llvmpipe", "softpipe", "swrast", "software rasterizer"}) {
        if (contains_ignoring_case(gl_renderer, name)) {
            return true;
        }
    }
    return false;
}

}  // namespace platform
