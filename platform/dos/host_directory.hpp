// Host directories seen through their 8.3 names: the entries of a directory, the
// entry that bears a DOS name, and the 8.3 name of one entry. The names come from
// common/dos/dos_names.hpp, so every part of the system (the launcher's opens,
// the command interpreter's DIR) sees the same 8.3 name for the same entry.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.hpp"

namespace platform::dos {

// Every entry name of an open directory, without "." and "..", in the system's order.
common::Result<std::vector<std::string>> read_entry_names(int directory_fd);

// The host name of the entry of `directory` (a host path) whose 8.3 name is the
// normal DOS name `dos_name`, or nothing when no entry bears it.
common::Result<std::optional<std::string>> look_up(const std::string& directory,
                                                   std::string_view dos_name);

// The 8.3 name of the entry `host_name` of `directory`. In a directory that can
// be searched but not read, an entry that needs an alias gets its first one.
common::Result<std::string> dos_name_of(const std::string& directory, const std::string& host_name);

// `directory` "/" `name`, without doubling the root's slash.
std::string join_host_path(const std::string& directory, std::string_view name);

}  // namespace platform::dos
