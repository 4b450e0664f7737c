#include "platform/terminal/display_choice.hpp"

#include <unistd.h>

#include <cstdlib>

#include "platform/screen/window_probe.hpp"

namespace platform {

DisplayChoice choose_display(std::optional<std::string_view> forced,
                             const std::function<bool()>& window_usable, bool output_is_terminal) {
    if (forced && !forced->empty()) {
        if (*forced == "window") {
            if (window_usable()) {
                return {DisplayKind::window, {}};
            }
            // The window's own refusal then says why: which variables are
            // unset, or which display cannot be reached.
            return {DisplayKind::none, {}};
        }
        if (*forced == "terminal") {
            if (output_is_terminal) {
                return {DisplayKind::terminal, {}};
            }
            return {DisplayKind::none,
                    "stars: STARS_DISPLAY=terminal, but standard output is not a terminal"};
        }
        return {DisplayKind::none,
                "stars: STARS_DISPLAY=" + std::string(*forced) + " is neither window nor terminal"};
    }
    if (window_usable()) {
        return {DisplayKind::window, {}};
    }
    return {output_is_terminal ? DisplayKind::terminal : DisplayKind::none, {}};
}

namespace {

bool set(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

}  // namespace

DisplayChoice choose_display_for_this_process() {
    const char* forced = std::getenv("STARS_DISPLAY");
    const std::optional<std::string_view> asked =
        forced == nullptr ? std::nullopt : std::optional<std::string_view>(forced);
    // Unasked, the window library is tried only on a desktop, one that the
    // environment names: on a text console it could take the whole screen
    // (kernel mode setting), where the user sits at the terminal; and the
    // library's look for a Wayland desktop that is not there leaves a message
    // on the screen.
    const bool desktop = set("DISPLAY") || set("WAYLAND_DISPLAY") || set("SDL_VIDEODRIVER");
    const bool window_asked = asked && *asked == "window";
    return choose_display(
        asked, [&] { return (desktop || window_asked) && graphical_display_usable(); },
        isatty(STDOUT_FILENO) == 1);
}

}  // namespace platform
