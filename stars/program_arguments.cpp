#include "stars/program_arguments.hpp"

#include <string_view>

#include "common/version.hpp"

namespace stars {

namespace {

constexpr std::string_view help_text =
    "Usage: stars [--help | --version]\n"
    "A 320 x 200, 256-colour star field flying out of the centre of a window; with\n"
    "no graphical display, in the terminal when standard output is one (pixel\n"
    "graphics where the terminal offers sixel or kitty images, otherwise braille\n"
    "text cells). Any other argument is ignored.\n"
    "\n"
    "Keys, typed into the window or the terminal:\n"
    "  +            two stars fewer (at 0 the picture stands still)\n"
    "  -            two stars more (at most 100)\n"
    "  q            quit\n"
    "  Alt+Enter    full screen on and off (window only)\n"
    "  PrintScreen  save the picture as stars-NNNN.png in the current directory\n"
    "               (window only)\n"
    "When standard input is a pipe, FIFO, socket or regular file, its bytes are the\n"
    "keys instead, one per frame, and its end ends the run.\n"
    "\n"
    "Environment:\n"
    "  DISPLAY, WAYLAND_DISPLAY  the graphical display of the window\n"
    "  SDL_VIDEODRIVER    SDL's video driver for the window\n"
    "  STARS_DISPLAY      window or terminal: that display, or error 5 when it\n"
    "                     cannot be had\n"
    "  STARS_DEBUG        when set, one line on standard error tells how the window\n"
    "                     draws\n"
    "  SDL_RENDER_DRIVER  SDL's renderer for the window; \"software\" is the\n"
    "                     program's own scaling. Unset, a child process looks for\n"
    "                     SDL's GPU renderer, and the program's own scaling is used\n"
    "                     where there is none or it is a software rasteriser\n"
    "\n"
    "Exit status: 0 after q, the end of redirected input or a closed window; 1 after\n"
    "a fatal error report (no display: \"Illegal function call\").\n";

}  // namespace

std::optional<std::string> answer_to_arguments(std::span<const char* const> argv) {
    for (const char* argument : argv.subspan(argv.empty() ? 0 : 1)) {
        const std::string_view word = argument == nullptr ? "" : argument;
        if (word == "--help") {
            return std::string(help_text);
        }
        if (word == "--version") {
            return "stars " + std::string(common::program_version) + "\n";
        }
    }
    return std::nullopt;
}

}  // namespace stars
