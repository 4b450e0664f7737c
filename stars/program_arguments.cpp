#include "stars/program_arguments.hpp"

#include <string_view>

#include "common/version.hpp"

namespace stars {

namespace {

constexpr std::string_view help_text =
    "Usage: stars [--help | --version]\n"
    "A 320 x 200, 256-colour star field flying out of the centre of a window.\n"
    "Any other argument is ignored.\n"
    "\n"
    "Keys, typed into the window:\n"
    "  +            two stars fewer (at 0 the picture stands still)\n"
    "  -            two stars more (at most 100)\n"
    "  q            quit\n"
    "  Alt+Enter    full screen on and off\n"
    "  PrintScreen  save the picture as stars-NNNN.png in the current directory\n"
    "When standard input is a pipe, FIFO, socket or regular file, its bytes are the\n"
    "keys instead, one per frame, and its end ends the run.\n"
    "\n"
    "The window needs a graphical display (DISPLAY or WAYLAND_DISPLAY); SDL_VIDEODRIVER\n"
    "chooses SDL's video driver.\n"
    "\n"
    "Exit status: 0 after q, the end of redirected input or a closed window; 1 after\n"
    "a fatal error report (no graphical display: \"Illegal function call\").\n";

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
