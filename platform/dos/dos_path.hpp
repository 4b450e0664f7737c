// DOS paths on the one drive, C:, whose root is the host root: the current
// directory in DOS form, and the host file that a DOS path names, found
// component by component through the 8.3 look-up.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.hpp"

namespace platform::dos {

inline constexpr char dos_drive = 'C';

struct DosPath {
    char drive = dos_drive;               // upper case
    bool from_root = false;               // written with a leading "\" (or "/")
    std::vector<std::string> components;  // as written; "." and ".." kept, empty ones dropped

    friend bool operator==(const DosPath&, const DosPath&) = default;
};

// Splits "C:\TMP\DATA01.EXE", "\COMMAND.COM", "sub/x.txt" or "d:name". Pure.
DosPath split_dos_path(std::string_view path);

// True when the text is written as a DOS path: a drive letter and ":", or a
// leading "\".
bool is_dos_form(std::string_view path);

// The host working directory, as an absolute host path.
common::Result<std::string> current_host_directory();

// The DOS form of an absolute host directory: its components' 8.3 names, joined
// by "\", without the drive and the leading "\" ("" for the root).
common::Result<std::string> dos_form_of_directory(const std::string& host_directory);

// The DOS form of the current directory of drive C:.
common::Result<std::string> current_directory_dos_form();

// The host path that a DOS path names. "." is dropped and ".." climbs one
// directory; every other component is looked up by its 8.3 name. Error 53 for a
// component that no entry bears, for ".." above the root and for any drive but
// C:; 64 for a component that is no DOS name.
common::Result<std::string> host_path_of(std::string_view dos_path);

// The host path that a relative DOS path names from the host directory
// `host_directory`, component by component as above.
common::Result<std::string> host_path_from(const std::string& host_directory,
                                           std::string_view relative_dos_path);

// The devices that a file name stands for in any directory and with any
// extension: NUL (output discarded), CON (the console), and the printer and
// serial ports PRN, AUX, COM1-COM4 and LPT1-LPT3, which this machine lacks.
enum class DosDevice { null, console, port };

// The device that the name `name` (one component, as written) stands for. Pure.
std::optional<DosDevice> device_named(std::string_view name);

// Where output to a DOS path goes: a device, or the host file `host_path`.
struct WritePlace {
    std::optional<DosDevice> device;
    std::string host_path;  // when no device

    friend bool operator==(const WritePlace&, const WritePlace&) = default;
};

// Where a file named by a DOS path is written: a device when its last component
// names one (in a directory that exists), else the entry that bears its name or
// the lower-case host name of a new file in the directory of the path. A path
// that ends in a separator, ".", or ".." names a directory (75).
common::Result<WritePlace> place_for_writing(std::string_view dos_path);

}  // namespace platform::dos
