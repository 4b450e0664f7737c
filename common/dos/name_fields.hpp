// The 8+3 layout of a name in fixed columns: the base in a field of 8 columns,
// the extension in a field of 3, each padded with blanks. DIR's listing writes
// the two fields with one blank column between them (columns 1 to 8 and 10 to
// 12), which is where the launcher's scan reads them back; DIR's name patterns
// are matched against the two fields side by side. Pure.
#pragma once

#include <string>
#include <string_view>

namespace common::dos {

struct NameFields {
    std::string base;
    std::string extension;

    friend bool operator==(const NameFields&, const NameFields&) = default;
};

// The fields of an 8.3 name: "DATA01.EXE" is "DATA01  " and "EXE", "TEMP" is
// "TEMP    " and "   "; "." and ".." fill the base field alone.
NameFields name_fields(std::string_view dos_name);

// The name as the listing writes it: its base field, a blank, its extension
// field, added to the end of `out`.
void append_listed_name(std::string& out, std::string_view dos_name);

// The fields as they stand in the name columns of a listing line, unpadded:
// shorter, or empty, where the line ends before the columns do.
NameFields listed_name_fields(std::string_view line);

}  // namespace common::dos
