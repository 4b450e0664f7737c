#include "launcher/program_path.hpp"

#include <algorithm>
#include <vector>

#include "common/dos/dos_names.hpp"
#include "common/dos/dos_path.hpp"
#include "common/text.hpp"

namespace launcher {

namespace {

using common::ErrorNumber;
using common::Text;

constexpr std::string_view forbidden_characters = "*?\"+,:;<=>[]|";

bool has_forbidden_character(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        return static_cast<unsigned char>(c) < 32 ||
               forbidden_characters.find(c) != std::string_view::npos;
    });
}

std::vector<Text> components_of(std::string_view path) {
    std::vector<Text> components(1);
    for (const char c : path) {
        if (common::dos::is_dos_separator(c)) {
            components.emplace_back();
        } else {
            components.back() += c;
        }
    }
    return components;
}

// A component cut to 8 and 3 characters; nothing for a second dot or an empty base.
std::optional<Text> cut_component(const Text& component) {
    const std::size_t dot = component.find('.');
    if (dot == Text::npos) {
        return component.substr(0, common::dos::dos_base_limit);
    }
    if (dot == 0 || component.find('.', dot + 1) != Text::npos) {
        return std::nullopt;
    }
    return component.substr(0, std::min(dot, common::dos::dos_base_limit)) + "." +
           component.substr(dot + 1, common::dos::dos_extension_limit);
}

}  // namespace

common::Result<Text> resolve_program_path(std::string_view file_name, char current_drive,
                                          const CurrentDirectoryOf& current_directory) {
    const std::optional<char> named_drive = common::dos::drive_prefix(file_name);
    const char drive = named_drive.value_or(current_drive);
    std::string_view name = file_name.substr(named_drive ? 2 : 0);
    // The components from the root: the current directory's, then the name's.
    std::vector<Text> written;
    if (name.empty() || !common::dos::is_dos_separator(name[0])) {
        const std::optional<Text> directory = current_directory(drive);
        if (!directory) {
            return ErrorNumber::device_unavailable;
        }
        if (!directory->empty()) {
            written = components_of(*directory);
        }
    } else {
        name.remove_prefix(1);
    }
    if (has_forbidden_character(name)) {
        return ErrorNumber::bad_file_name;
    }
    std::vector<Text> named = components_of(common::upper_case(name));
    // "." or ".." last names a directory, not a program file: resolved, it would
    // make the directory's own name the program's ("." in C:\WORK, C:\WORK.EXE).
    if (named.back() == "." || named.back() == "..") {
        return ErrorNumber::bad_file_name;
    }
    for (Text& component : named) {
        written.push_back(std::move(component));
    }
    std::vector<Text> components;
    for (const Text& component : written) {
        if (component == ".") {
            continue;
        }
        if (component == "..") {
            if (components.empty()) {
                return ErrorNumber::bad_file_name;  // above the root
            }
            components.pop_back();
            continue;
        }
        std::optional<Text> cut = cut_component(component);
        if (!cut || cut->empty()) {
            return ErrorNumber::bad_file_name;
        }
        components.push_back(std::move(*cut));
    }
    if (components.empty()) {
        return ErrorNumber::bad_file_name;
    }
    if (components.back().find('.') == Text::npos) {
        components.back() += ".EXE";
    }
    Text program_path = Text(1, drive) + ":";
    for (const Text& component : components) {
        program_path += "\\" + component;
    }
    if (program_path.size() > program_path_limit) {
        return ErrorNumber::bad_file_name;
    }
    return program_path;
}

}  // namespace launcher
