// What one line after the listing's heading tells the scan: the saved-state
// file's entry only where the name and extension columns say KALDOVER.SWP,
// the summary when the line begins with a blank, any other entry otherwise.
#include "launcher/listing_scan.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using launcher::ListingLine;

TEST(ListingScan, EachLineIsAnEntryTheStateFileOrTheSummary) {
    struct Case {
        const char* name;
        std::string line;
        ListingLine want;
    };
    const Case cases[] = {
        {"another entry", "DATA01   EXE        28 06-01-24   9:05a", ListingLine::entry},
        {"upper case", "KALDOVER SWP         2 12-31-99  12:00p", ListingLine::state_file_entry},
        {"lower case", "kaldover swp       2", ListingLine::state_file_entry},
        {"mixed case", "KaLdOvEr SwP", ListingLine::state_file_entry},
        {"any column 9", "KALDOVERxSWP", ListingLine::state_file_entry},
        {"a dot in column 9", "KALDOVER.SWP", ListingLine::state_file_entry},
        {"nothing after column 12 counts", "KALDOVER SWPX", ListingLine::state_file_entry},
        {"another extension", "KALDOVER EXE      28", ListingLine::entry},
        {"short name", "KALDOVE  SWP       2", ListingLine::entry},
        {"the name ends at its first blank", "KALDO ER SWP", ListingLine::entry},
        {"short extension", "KALDOVER SW        2", ListingLine::entry},
        {"only 10 columns", "KALDOVER S", ListingLine::entry},
        {"only 11 columns", "KALDOVER SW", ListingLine::entry},
        {"the listing itself", "TEMP              0", ListingLine::entry},
        {"an empty line is an entry", "", ListingLine::entry},
        {"a tab is no blank", "\tKALDOVER", ListingLine::entry},
        {"a lone LF stays in the name", "KAL\nDOVER SWP", ListingLine::entry},
        {"a blank first is the summary", " 1 file(s)", ListingLine::summary},
        {"the summary as DIR writes it", "        4 file(s)       1234 bytes",
         ListingLine::summary},
        {"a blank alone", " ", ListingLine::summary},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(launcher::examine_listing_line(c.line), c.want) << c.name;
    }
}

}  // namespace
