#include "launcher/listing_scan.hpp"

#include "common/dos/name_fields.hpp"
#include "common/text.hpp"

namespace launcher {

namespace {

constexpr std::string_view state_file_full_name = "KALDOVER.SWP";

}  // namespace

ListingLine examine_listing_line(std::string_view line) {
    const common::dos::NameFields fields = common::dos::listed_name_fields(line);
    // An empty line is an entry with an empty name: it does not begin with a blank.
    if (!fields.base.empty() && fields.base[0] == ' ') {
        return ListingLine::summary;
    }
    // The name ends at the first blank of its field; the extension field counts
    // whole, whatever stands in the column between them.
    const common::Text entry_name = fields.base.substr(0, fields.base.find(' '));
    return common::equal_ignoring_case(entry_name + "." + fields.extension, state_file_full_name)
               ? ListingLine::state_file_entry
               : ListingLine::entry;
}

}  // namespace launcher
