#include "launcher/command_text.hpp"

#include <algorithm>

#include "common/dos/process_control.hpp"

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

bool runs_as_interpreter(std::span<const common::Text> environment) {
    return std::any_of(environment.begin(), environment.end(), [](const common::Text& entry) {
        return entry.size() > common::dos::command_run_marker_name.size() &&
               entry.starts_with(common::dos::command_run_marker_name) &&
               entry[common::dos::command_run_marker_name.size()] == '=';
    });
}

}  // namespace launcher
