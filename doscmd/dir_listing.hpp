// The text of a DOS 5 style directory listing, lines ended by CR LF:
//
//   (empty line)
//    Volume in drive C has no label
//    Volume Serial Number is 1A2B-3C4D
//    Directory of C:\WORK
//   (empty line)
//   .            <DIR>     06-01-24   9:05a
//   DATA01   EXE     12345 06-01-24   9:05a
//           2 file(s)      12345 bytes
//                      123456789 bytes free
//
// Columns 1 to 8 hold the base name, column 9 a blank and 10 to 12 the extension;
// both summary lines begin with a blank. A date is a DOS date stamp, which holds
// the years 1980 to 2107 (seven bits counted from 1980): a time outside them
// shows as the nearest end of that range, 01-01-80 12:00a or 12-31-07 11:59p, as
// DOS would have stamped the file. Pure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/dos/directory_host.hpp"

namespace doscmd {

using common::dos::LocalTime;

struct ListedEntry {
    std::string_view dos_name;  // "DATA01.EXE", "TEMP", "." or ".."
    bool is_directory = false;
    std::uint64_t size_bytes = 0;
    LocalTime modified;
};

// The first and the last minute that a DOS date stamp holds, in local time.
inline constexpr LocalTime earliest_stamp{1980, 1, 1, 0, 0};
inline constexpr LocalTime latest_stamp{2107, 12, 31, 23, 59};

// `time` within the range of DOS date stamps.
LocalTime dos_stamp(const LocalTime& time);

// The five heading lines. `directory` is the full DOS path, "C:\WORK".
std::string listing_heading(std::string_view directory, std::uint32_t volume_serial);

void append_entry_line(std::string& out, const ListedEntry& entry);

// The line DIR writes in place of the entries when none matches.
inline constexpr std::string_view no_entry_line = "File not found\r\n";

// The two summary lines: entries listed and the bytes of their files, bytes free.
std::string listing_summary(std::size_t entries_listed, std::uint64_t file_bytes,
                            std::uint64_t bytes_free);

}  // namespace doscmd
