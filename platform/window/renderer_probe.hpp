// How the window is to draw, decided before SDL's video starts in this
// process: SDL's renderer on a GPU, or the program's own scale where the
// renderer would run on a software rasteriser (Mesa's llvmpipe, softpipe,
// swrast), which would spend a core on work that our own loop does in a
// fraction of the time. The look at the renderer runs in a child process, so
// that a software rasteriser's threads and tens of megabytes never stay in
// this one; forking after SDL's video started would not be safe.
//
// The same child is the first to start SDL's video on the display, so that a
// crash of the window library there (SDL's Wayland driver on a compositor
// without a seat dies of SIGSEGV as it starts) costs the child and not the
// run: a child that a signal ended means that no window can be had here.
#pragma once

#include <optional>
#include <string>
#include <string_view>

struct SDL_Renderer;

namespace platform {

// A GL renderer needs a window made for OpenGL, hence the choice comes first.
struct DrawingChoice {
    bool renderer = false;  // SDL's renderer; otherwise the program's own scale
    std::string why;        // of the program's own scale
};

// A renderer as SDL and OpenGL name it.
struct FoundRenderer {
    std::string name;
    std::string gl_renderer;  // empty for a renderer that is not OpenGL
};

// What the child process found, called before SDL's video is started here.
struct VideoProbe {
    // How the child ended when it crashed on the way ("SIGSEGV", or "exit
    // status 1" where a sanitizer's handler took the signal); empty when it
    // survived, or took too long and was killed here.
    std::string crash;
    std::optional<FoundRenderer> renderer;  // the accelerated one SDL would make
};

// Starts SDL's video in a child process and, when `look_at_renderer`, makes
// the accelerated renderer that SDL would make there. A child that takes
// longer than a few seconds is killed and counts as having found nothing.
VideoProbe probe_video(bool look_at_renderer);

// Whether the renderer is to be looked at: only when the user did not name one.
bool renderer_to_be_probed();

// SDL_RENDER_DRIVER when the user set it ("software": the program's own
// scale); otherwise what the probe found.
DrawingChoice choose_drawing(const VideoProbe& probe);

// Whether the GL renderer string names a software rasteriser.
bool is_software_rasteriser(std::string_view gl_renderer);

FoundRenderer describe(SDL_Renderer* renderer);
// SDL's own software renderer, or one on a software rasteriser.
bool is_software(const FoundRenderer& found);
// The words for it in the line of STARS_DEBUG.
std::string software_rasteriser_reason(const FoundRenderer& found);

// The renderer the user named in SDL_RENDER_DRIVER; empty when none.
std::string_view renderer_asked();

}  // namespace platform
