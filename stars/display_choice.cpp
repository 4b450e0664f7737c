#include "stars/display_choice.hpp"

namespace stars {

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
                    "STARS_DISPLAY=terminal, but standard output is not a terminal"};
        }
        return {DisplayKind::none,
                "STARS_DISPLAY=" + std::string(*forced) + " is neither window nor terminal"};
    }
    if (window_usable()) {
        return {DisplayKind::window, {}};
    }
    return {output_is_terminal ? DisplayKind::terminal : DisplayKind::none, {}};
}

}  // namespace stars
