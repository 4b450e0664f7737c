// Which display `stars` draws on: the window when a graphical display can be
// used; otherwise the terminal, when standard output is one; otherwise none,
// and the first mode set is error 5. STARS_DISPLAY=window or =terminal forces
// one; a forced terminal that cannot be had is none, with a line for standard
// error that says why (so is any other value; an empty one is as if unset). A
// forced window that cannot be had is none too; the window's refusal says why.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace stars {

enum class DisplayKind { window, terminal, none };

struct DisplayChoice {
    DisplayKind kind = DisplayKind::none;
    // The line for standard error, without the program's name and the line
    // end; empty when none is due.
    std::string complaint;
};

// `forced` is STARS_DISPLAY (nothing when unset). `window_usable` is asked only
// when the answer matters: it starts the window library.
DisplayChoice choose_display(std::optional<std::string_view> forced,
                             const std::function<bool()>& window_usable, bool output_is_terminal);

}  // namespace stars
