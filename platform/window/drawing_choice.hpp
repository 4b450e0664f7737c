// How the window is to draw, decided before SDL's video starts: SDL's
// renderer on a GPU, or the program's own scale where the renderer would run
// on a software rasteriser (Mesa's llvmpipe, softpipe, swrast), which would
// spend a core on work that our own loop does in a fraction of the time.
//
// The decision makes no GL context: a software rasteriser, loaded only to
// learn that it is one, costs tens of megabytes and most of the start. It
// takes what the machine shows of a GPU (gpu_evidence.hpp): a GPU is there
// where a render node can be opened whose kernel driver is not a software
// one, and, where SDL goes to an X server, that server renders directly for
// its clients (DRI3 or DRI2; a virtual or remote server does not). A guess
// that is wrong all the same is caught as the window's renderer is made
// (window_picture.hpp), which then falls back on the program's own scale.
#pragma once

#include <string>
#include <string_view>

#include "platform/window/gpu_evidence.hpp"

struct SDL_Renderer;

namespace platform {

// A GL renderer needs a window made for OpenGL, hence the choice comes first.
struct DrawingChoice {
    bool renderer = false;  // SDL's renderer; otherwise the program's own scale
    std::string why;        // of the program's own scale
};

// `asked`: SDL_RENDER_DRIVER ("software": the program's own scale; any other
// name is SDL's renderer), empty when unset; otherwise what `gpu` shows.
DrawingChoice choose_drawing(std::string_view asked, const GpuEvidence& gpu);

// A renderer as SDL and OpenGL name it.
struct FoundRenderer {
    std::string name;
    std::string gl_renderer;  // empty for a renderer that is not OpenGL
};

FoundRenderer describe(SDL_Renderer* renderer);
// SDL's own software renderer, or one on a software rasteriser.
bool is_software(const FoundRenderer& found);
// Whether the GL renderer string names a software rasteriser.
bool is_software_rasteriser(std::string_view gl_renderer);
// The words for it in the line of STARS_DEBUG.
std::string software_rasteriser_reason(const FoundRenderer& found);

// The renderer the user named in SDL_RENDER_DRIVER; empty when none.
std::string_view renderer_asked();

}  // namespace platform
