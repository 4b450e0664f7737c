#include "launcher/command_text.hpp"

namespace launcher {

namespace {

constexpr std::string_view interpreter_entry = "COMSPEC=";

}  // namespace

std::optional<common::Text> argument_text(std::string_view command_text) {
    if (command_text.size() > command_text_limit) {
        return std::nullopt;
    }
    if (command_text.empty()) {
        return common::Text();
    }
    return "/C " + common::Text(command_text);
}

common::Text interpreter_path(std::span<const common::Text> environment) {
    for (const common::Text& entry : environment) {
        if (entry.starts_with(interpreter_entry)) {
            return entry.substr(interpreter_entry.size());
        }
    }
    return common::Text(default_interpreter_path);
}

}  // namespace launcher
