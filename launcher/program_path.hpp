// The full DOS path of a program file name: drive, root, the drive's current
// directory (unless the name starts at the root), then the name, upper case,
// with ".EXE" added when the last component has no extension. Pure.
#pragma once

#include <functional>
#include <optional>
#include <string_view>

#include "common/result.hpp"
#include "common/text.hpp"

namespace launcher {

// The current directory of a drive in DOS form, without the drive and the
// leading "\" ("" at the root); nothing when it cannot be read.
using CurrentDirectoryOf = std::function<std::optional<common::Text>(char drive)>;

inline constexpr std::size_t program_path_limit = 128;

// "data01.exe" in C:\WORK gives "C:\WORK\DATA01.EXE". Fails with 68 when the
// current directory is needed and cannot be read; with 64 for "*" or "?", a
// character below 32, a double quote or one of +,:;<=>[]|, an empty component,
// a component with an empty base (".EXE"), a second "." in one component, ".."
// above the root, "." or ".." as the last component, or a path over 128
// characters. A base longer than 8 characters, or an extension longer than 3,
// is cut as DOS cuts it.
common::Result<common::Text> resolve_program_path(std::string_view file_name, char current_drive,
                                                  const CurrentDirectoryOf& current_directory);

}  // namespace launcher
