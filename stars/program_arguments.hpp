// What stars makes of its arguments: "--help" and "--version" are answered on
// standard output, before anything else and without a window; every other
// argument is ignored, as it always was. Pure.
#pragma once

#include <optional>
#include <span>
#include <string>

namespace stars {

// The text that the first "--help" or "--version" after the program's name in
// `argv` asks for; nothing when neither is there.
std::optional<std::string> answer_to_arguments(std::span<const char* const> argv);

}  // namespace stars
