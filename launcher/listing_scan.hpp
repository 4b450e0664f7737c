// The scan of the directory listing for the saved-state file. A listing has five
// heading lines, then one line per entry with the name in columns 1 to 8 and the
// extension in columns 10 to 12, then a summary line that begins with a blank.
#pragma once

#include <cstddef>
#include <string_view>

namespace launcher {

inline constexpr std::string_view listing_file_name = "temp.";
inline constexpr std::string_view listing_command = "dir ";
inline constexpr std::string_view listing_redirection = " > temp.";
inline constexpr int listing_heading_lines = 5;
// Nothing after column 12 is examined, so nothing after it is kept.
inline constexpr std::size_t listing_columns_examined = 12;

enum class ListingLine {
    entry,             // some other entry: the scan goes on
    state_file_entry,  // "KALDOVER.SWP": the scan ends, found
    summary,           // begins with a blank: the scan ends, not found
};

// What one line after the heading tells the scan.
ListingLine examine_listing_line(std::string_view line);

}  // namespace launcher
