// DOS paths on the host: drive C:'s root is the host root, the current
// directory is the host working directory, and the host file that a DOS path
// names is found component by component through the 8.3 look-up of
// host_directory.hpp.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/dos/dos_path.hpp"
#include "common/result.hpp"
#include "platform/dos/current_directory_entries.hpp"
#include "platform/dos/host_directory.hpp"

namespace platform::dos {

// The host working directory, as an absolute host path.
common::Result<std::string> current_host_directory();

// The DOS form of an absolute host directory: its components' 8.3 names, joined
// by "\", without the drive and the leading "\" ("" for the root).
common::Result<std::string> dos_form_of_directory(const std::string& host_directory);

// The host path that a DOS path names. "." is dropped and ".." climbs one
// directory; every other component is looked up by its 8.3 name. Error 53 for a
// component that no entry bears, for ".." above the root and for any drive but
// C:; 64 for a component that is no DOS name.
common::Result<std::string> host_path_of(std::string_view dos_path);

// The host path that a relative DOS path names from the working directory,
// whose host path is `current_host_directory`, component by component as
// above. Given the working directory's entries (current_directory_entries.hpp),
// the names in the working directory itself are found through them.
common::Result<std::string> host_path_from(const std::string& current_host_directory,
                                           std::string_view relative_dos_path,
                                           CurrentDirectoryEntries* entries = nullptr);

// Where output to a DOS path goes: a device, or the host file `host_path`, the
// entry `name` of `directory`, held open since its name was looked up there.
struct WritePlace {
    std::optional<common::dos::DosDevice> device;
    std::string host_path;  // when no device
    std::optional<HostDirectory> directory;
    std::string name;
};

// Where a file named by a DOS path is written: a device when its last component
// names one (in a directory that exists), else the entry that bears its name or
// the lower-case host name of a new file in the directory of the path, which
// is held open so that the file is made or opened in the directory the name was
// found in. A path that ends in a separator, ".", or ".." names a directory (75).
common::Result<WritePlace> place_for_writing(std::string_view dos_path);

}  // namespace platform::dos
