// DOS wildcard patterns of DIR: the base and the extension are matched each in
// its own field, "?" matches any character or the blank after the name, "*"
// fills the rest of its field with "?". A pattern without a dot stands for its
// name with any extension, so "dir data01" also lists DATA01.EXE. Pure.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace doscmd {

// The pattern in its 11-character field form ("*.EXE" is "????????EXE"), or
// nothing when it cannot match a DOS name.
std::optional<std::string> pattern_fields(std::string_view pattern);

// Whether the 8.3 name (or "." or "..") matches the pattern in field form.
bool matches(std::string_view dos_name, std::string_view fields);

// Whether the text holds a wildcard.
bool has_wildcard(std::string_view text);

}  // namespace doscmd
