#include "common/dos/dos_path.hpp"

#include "common/dos/dos_names.hpp"

namespace common::dos {

DosPath split_dos_path(std::string_view path) {
    DosPath split;
    if (const std::optional<char> drive = drive_prefix(path)) {
        split.drive = *drive;
        path.remove_prefix(2);
    }
    split.from_root = !path.empty() && is_dos_separator(path[0]);
    std::string component;
    for (const char c : path) {
        if (is_dos_separator(c)) {
            if (!component.empty()) {
                split.components.push_back(std::move(component));
            }
            component.clear();
        } else {
            component += c;
        }
    }
    if (!component.empty()) {
        split.components.push_back(std::move(component));
    }
    return split;
}

bool is_dos_form(std::string_view path) {
    return drive_prefix(path) || (!path.empty() && path[0] == '\\');
}

std::optional<DosDevice> device_named(std::string_view name) {
    // "NUL:" is NUL: one colon may follow the bare name, never an extension.
    const bool colon_form = name.ends_with(':');
    if (colon_form) {
        name.remove_suffix(1);
    }
    const std::optional<std::string> normal = normal_dos_name(name);
    if (!normal) {
        return std::nullopt;
    }
    if (colon_form && normal->find('.') != std::string::npos) {
        return std::nullopt;
    }
    const std::string_view base = std::string_view(*normal).substr(0, normal->find('.'));
    if (base == "NUL") {
        return DosDevice::null;
    }
    if (base == "CON") {
        return DosDevice::console;
    }
    const bool numbered_port =
        base.size() == 4 && ((base.starts_with("COM") && base[3] >= '1' && base[3] <= '4') ||
                             (base.starts_with("LPT") && base[3] >= '1' && base[3] <= '3'));
    if (base == "PRN" || base == "AUX" || numbered_port) {
        return DosDevice::port;
    }
    if (base == "CLOCK$") {
        return DosDevice::clock;
    }
    return std::nullopt;
}

}  // namespace common::dos
