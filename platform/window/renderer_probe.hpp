// How the window is to draw, decided before SDL's video starts in this
// process: SDL's renderer on a GPU, or the program's own scale where the
// renderer would run on a software rasteriser (Mesa's llvmpipe, softpipe,
// swrast), which would spend a core on work that our own loop does in a
// fraction of the time. The look at the renderer runs in a child process, so
// that a software rasteriser's threads and tens of megabytes never stay in
// this one; forking after SDL's video started would not be safe.
#pragma once

#include <string>
#include <string_view>

struct SDL_Renderer;

namespace platform {

// A GL renderer needs a window made for OpenGL, hence the choice comes first.
struct DrawingChoice {
    bool renderer = false;  // SDL's renderer; otherwise the program's own scale
    std::string why;        // of the program's own scale
};

// SDL_RENDER_DRIVER when the user set it ("software": the program's own
// scale); otherwise what a child process finds when it makes the accelerated
// renderer that SDL would make. Called before SDL's video is started here.
DrawingChoice choose_drawing();

// Whether the GL renderer string names a software rasteriser.
bool is_software_rasteriser(std::string_view gl_renderer);

// A renderer as SDL and OpenGL name it.
struct FoundRenderer {
    std::string name;
    std::string gl_renderer;  // empty for a renderer that is not OpenGL
};

FoundRenderer describe(SDL_Renderer* renderer);
// SDL's own software renderer, or one on a software rasteriser.
bool is_software(const FoundRenderer& found);
// The words for it in the line of STARS_DEBUG.
std::string software_rasteriser_reason(const FoundRenderer& found);

// The renderer the user named in SDL_RENDER_DRIVER; empty when none.
std::string_view renderer_asked();

}  // namespace platform
