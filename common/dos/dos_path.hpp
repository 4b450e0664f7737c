// DOS paths as programs write them, on the one drive, C:: a drive letter and
// ":" in front, components parted by "\" or "/", and the device names that
// stand for a device in every directory. Where a path leads on the host is
// platform/dos/host_path.hpp. Pure.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/text.hpp"

namespace common::dos {

inline constexpr char dos_drive = 'C';

// True for the characters that part the components of a DOS path.
constexpr bool is_dos_separator(char c) {
    return c == '\\' || c == '/';
}

// The drive, upper case, of a path that begins with a letter and ":" ("c:x" is
// 'C'); nothing for any other path.
constexpr std::optional<char> drive_prefix(std::string_view path) {
    if (path.size() >= 2 && is_ascii_letter(path[0]) && path[1] == ':') {
        return upper_case_byte(path[0]);
    }
    return std::nullopt;
}

struct DosPath {
    char drive = dos_drive;               // upper case
    bool from_root = false;               // written with a leading "\" (or "/")
    std::vector<std::string> components;  // as written; "." and ".." kept, empty ones dropped

    friend bool operator==(const DosPath&, const DosPath&) = default;
};

// Splits "C:\TMP\DATA01.EXE", "\COMMAND.COM", "sub/x.txt" or "d:name".
DosPath split_dos_path(std::string_view path);

// True when the text is written as a DOS path: a drive letter and ":", or a
// leading "\".
bool is_dos_form(std::string_view path);

// The devices that a file name stands for in any directory and with any
// extension: NUL (output discarded), CON (the console), the printer and serial
// ports PRN, AUX, COM1-COM4 and LPT1-LPT3, which this machine lacks, and the
// clock CLOCK$, which takes only binary time records and so no text.
enum class DosDevice { null, console, port, clock };

// The device that the name `name` (one component, as written) stands for. As
// batch files write devices, one colon may follow the bare name ("NUL:",
// "lpt1:"), but not a name with an extension ("NUL.TXT:" is no name at all).
std::optional<DosDevice> device_named(std::string_view name);

}  // namespace common::dos
