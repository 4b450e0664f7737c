#include "launcher/listing_scan.hpp"

#include "common/dos_name.hpp"
#include "common/text.hpp"

namespace launcher {

namespace {

constexpr std::string_view state_file_full_name = "KALDOVER.SWP";
// The listing's name fields are as wide as the parts of a DOS name, a blank between them.
constexpr int name_field_length = static_cast<int>(common::dos_base_limit);
constexpr int extension_field_start = name_field_length + 2;
constexpr int extension_field_length = static_cast<int>(common::dos_extension_limit);

}  // namespace

ListingLine examine_listing_line(std::string_view line) {
    const common::Text name_field = common::substring(line, 1, name_field_length);
    // An empty line is an entry with an empty name: it does not begin with a blank.
    if (!name_field.empty() && name_field[0] == ' ') {
        return ListingLine::summary;
    }
    const common::Text extension_field =
        common::substring(line, extension_field_start, extension_field_length);
    common::Text entry_name;
    for (int position = 1; position <= name_field_length; ++position) {
        const common::Text character = common::substring(name_field, position, 1);
        if (character.empty() || character == " ") {
            break;
        }
        entry_name += character;
    }
    const common::Text full_name = common::upper_case(entry_name + "." + extension_field);
    return full_name == state_file_full_name ? ListingLine::state_file_entry : ListingLine::entry;
}

}  // namespace launcher
