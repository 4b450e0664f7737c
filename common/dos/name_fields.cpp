#include "common/dos/name_fields.hpp"

#include <algorithm>

#include "common/dos/dos_names.hpp"

namespace common::dos {

namespace {

// The extension field of a listing line starts after the base field and the
// blank column.
constexpr std::size_t listed_extension_start = dos_base_limit + 1;

struct NameParts {
    std::string_view base;
    std::string_view extension;
};

// "." and ".." hold a dot but are bases without an extension.
NameParts parts_of(std::string_view dos_name) {
    const std::size_t dot =
        dos_name == "." || dos_name == ".." ? std::string_view::npos : dos_name.find('.');
    if (dot == std::string_view::npos) {
        return {dos_name, {}};
    }
    return {dos_name.substr(0, dot), dos_name.substr(dot + 1)};
}

void append_field(std::string& out, std::string_view part, std::size_t width) {
    out += part;
    if (part.size() < width) {
        out.append(width - part.size(), ' ');
    }
}

}  // namespace

NameFields name_fields(std::string_view dos_name) {
    const NameParts parts = parts_of(dos_name);
    NameFields fields;
    append_field(fields.base, parts.base, dos_base_limit);
    append_field(fields.extension, parts.extension, dos_extension_limit);
    return fields;
}

void append_listed_name(std::string& out, std::string_view dos_name) {
    const NameParts parts = parts_of(dos_name);
    append_field(out, parts.base, dos_base_limit);
    out += ' ';
    append_field(out, parts.extension, dos_extension_limit);
}

NameFields listed_name_fields(std::string_view line) {
    return {std::string(line.substr(0, dos_base_limit)),
            std::string(
                line.substr(std::min(line.size(), listed_extension_start), dos_extension_limit))};
}

}  // namespace common::dos
