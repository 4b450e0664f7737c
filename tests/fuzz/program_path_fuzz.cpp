// Program path resolution over any file name and current directory: a resolved
// path is a full DOS path that the rules allow (drive, root, components of at
// most 8 and 3 characters, upper case, no "." or "..", no character that a DOS
// name cannot hold, an extension on the last component, at most 128
// characters), resolving it again gives it back, and the only failures are the
// named ones.
//
// Input: a byte of flags, a byte giving the length of the current directory's
// text, that text (taken only when it is a DOS directory of 8.3 names), then
// the file name.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/dos/dos_names.hpp"
#include "fuzz_check.hpp"
#include "launcher/program_path.hpp"

namespace {

using common::ErrorNumber;
using common::Text;
using fuzz::require;

constexpr std::string_view forbidden = "*?\"+,:;<=>[]|/";

std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) {
            return parts;
        }
        start = end + 1;
    }
}

// A current directory as the system gives it: 8.3 names joined by "\", or "".
bool is_dos_directory(std::string_view text) {
    if (text.empty()) {
        return true;
    }
    const std::vector<std::string_view> parts = split(text, '\\');
    return std::all_of(parts.begin(), parts.end(), [](std::string_view part) {
        const std::optional<std::string> plain = common::dos::plain_dos_name(part);
        return plain && *plain == part;
    });
}

bool is_letter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

char upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - ('a' - 'A')) : c;
}

void check_path(std::string_view path, char drive) {
    require(path.size() >= 3 && path[0] == drive && path[1] == ':' && path[2] == '\\',
            "a program path starts with its drive, \":\" and \"\\\"");
    require(path.size() <= launcher::program_path_limit,
            "a program path has at most 128 characters");
    const std::vector<std::string_view> components = split(path.substr(3), '\\');
    for (const std::string_view component : components) {
        require(!component.empty() && component != "." && component != "..",
                "no empty, \".\" or \"..\" component");
        require(std::none_of(component.begin(), component.end(),
                             [](char c) {
                                 return static_cast<unsigned char>(c) < 32 ||
                                        (c >= 'a' && c <= 'z') ||
                                        forbidden.find(c) != std::string_view::npos;
                             }),
                "a component is upper case and holds no forbidden character");
        const std::size_t dot = component.find('.');
        require(component.find('.', dot == std::string_view::npos ? dot : dot + 1) ==
                    std::string_view::npos,
                "at most one dot in a component");
        require(std::min(dot, component.size()) <= common::dos::dos_base_limit,
                "a base of at most 8 characters");
        require(dot == std::string_view::npos ||
                    component.size() - dot - 1 <= common::dos::dos_extension_limit,
                "an extension of at most 3 characters");
    }
    require(components.back().find('.') != std::string_view::npos,
            "the last component has an extension");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    const std::uint8_t flags = data[0];
    const std::size_t directory_length = std::min<std::size_t>(data[1] % 80, size - 2);
    const std::string_view rest(reinterpret_cast<const char*>(data) + 2, size - 2);
    std::optional<Text> directory = Text(rest.substr(0, directory_length));
    if (!is_dos_directory(*directory)) {
        directory = "WORK";
    }
    if ((flags & 1U) != 0) {
        directory.reset();  // the current directory cannot be read
    }
    const bool other_drives_readable = (flags & 2U) != 0;
    const std::string_view name = rest.substr(directory_length);

    const auto current = [&](char drive) -> std::optional<Text> {
        require(drive >= 'A' && drive <= 'Z', "the directory is asked for an upper-case drive");
        if (drive == 'C') {
            return directory;
        }
        return other_drives_readable ? std::optional<Text>("OTHER") : std::nullopt;
    };
    const auto resolved = launcher::resolve_program_path(name, 'C', current);

    const bool names_drive = name.size() >= 2 && is_letter(name[0]) && name[1] == ':';
    const char drive = names_drive ? upper(name[0]) : 'C';
    const std::string_view after_drive = names_drive ? name.substr(2) : name;
    const bool from_root =
        !after_drive.empty() && (after_drive[0] == '\\' || after_drive[0] == '/');
    const bool directory_readable = drive == 'C' ? directory.has_value() : other_drives_readable;
    const bool bad_character = std::any_of(after_drive.begin(), after_drive.end(), [](char c) {
        return static_cast<unsigned char>(c) < 32 ||
               std::string_view("*?\"+,:;<=>[]|").find(c) != std::string_view::npos;
    });

    if (!resolved.ok()) {
        const ErrorNumber error = resolved.error();
        require(error == ErrorNumber::bad_file_name || error == ErrorNumber::device_unavailable,
                "a name fails only with 64 or 68");
        require((error == ErrorNumber::device_unavailable) == (!from_root && !directory_readable),
                "68 exactly when the current directory is needed and cannot be read");
        return 0;
    }
    require(from_root || directory_readable, "a relative name needs the current directory");
    require(!bad_character, "a name with a forbidden character is never resolved");
    check_path(resolved.value(), drive);

    const auto again = launcher::resolve_program_path(resolved.value(), 'C', current);
    require(again.ok() && again.value() == resolved.value(), "a program path resolves to itself");
    return 0;
}
