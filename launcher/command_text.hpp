// What the command interpreter is given: the argument text formed from a command
// text, and the interpreter path from the environment. Pure.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "common/text.hpp"

namespace launcher {

inline constexpr std::size_t command_text_limit = 124;
inline constexpr std::string_view default_interpreter_path = "\\COMMAND.COM";

// "/C", one blank and the command text; the empty text for an empty command.
// Nothing for a command text over 124 characters.
std::optional<common::Text> argument_text(std::string_view command_text);

// The rest of the first entry that begins exactly with "COMSPEC=" (upper case, at
// the very start); "\COMMAND.COM" when there is none.
common::Text interpreter_path(std::span<const common::Text> environment);

// Whether the environment holds an entry named as the marker that a command
// run gives its interpreter (common/dos/process_control.hpp), whatever its value:
// the launcher is then itself run as some launcher's interpreter.
bool runs_as_interpreter(std::span<const common::Text> environment);

}  // namespace launcher
