#include "doscmd/name_pattern.hpp"

#include "common/dos/dos_names.hpp"
#include "common/dos/name_fields.hpp"
#include "common/text.hpp"

namespace doscmd {

namespace {

constexpr std::size_t base_width = common::dos::dos_base_limit;
constexpr std::size_t extension_width = common::dos::dos_extension_limit;

std::optional<std::string> field(std::string_view part, std::size_t width) {
    std::string out;
    for (const char c : part) {
        if (out.size() == width) {
            break;
        }
        if (c == '*') {
            out.append(width - out.size(), '?');
            break;
        }
        if (c != '?' && !common::dos::is_name_character(c)) {
            return std::nullopt;
        }
        out += c;
    }
    out.append(width - out.size(), ' ');
    return out;
}

}  // namespace

std::optional<std::string> pattern_fields(std::string_view pattern) {
    const std::string upper = common::upper_case(pattern);
    const std::size_t dot = upper.find('.');
    const std::optional<std::string> base =
        field(std::string_view(upper).substr(0, dot), base_width);
    const std::optional<std::string> extension =
        dot == std::string::npos ? std::optional<std::string>(std::string(extension_width, '?'))
                                 : field(std::string_view(upper).substr(dot + 1), extension_width);
    const bool second_dot =
        dot != std::string::npos && upper.find('.', dot + 1) != std::string::npos;
    if (!base || !extension || second_dot) {
        return std::nullopt;
    }
    return *base + *extension;
}

bool matches(std::string_view dos_name, std::string_view fields) {
    const common::dos::NameFields parts = common::dos::name_fields(dos_name);
    const std::string name = parts.base + parts.extension;
    if (name.size() != fields.size()) {
        return false;
    }
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (fields[i] != '?' && fields[i] != name[i]) {
            return false;
        }
    }
    return true;
}

bool has_wildcard(std::string_view text) {
    return text.find_first_of("*?") != std::string_view::npos;
}

}  // namespace doscmd
