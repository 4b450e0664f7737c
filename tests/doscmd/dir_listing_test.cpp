// The columns of DIR's listing: the entry lines, the heading and the summary.
#include "doscmd/dir_listing.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(DoscmdListing, EntryLinesHaveTheNameInColumnsOneToEightAndTheExtensionInTenToTwelve) {
    const doscmd::LocalTime morning{2024, 6, 1, 9, 5};
    const doscmd::LocalTime noon{1999, 12, 31, 12, 0};
    const doscmd::LocalTime midnight{2000, 1, 2, 0, 30};
    struct Case {
        doscmd::ListedEntry entry;
        std::string want;
    };
    const Case cases[] = {
        {{"DATA01.EXE", false, 12345, morning}, "DATA01   EXE     12345 06-01-24   9:05a\r\n"},
        {{"KALDOVER.SWP", false, 2, noon}, "KALDOVER SWP         2 12-31-99  12:00p\r\n"},
        {{"TEMP", false, 0, midnight}, "TEMP                 0 01-02-00  12:30a\r\n"},
        {{".", true, 0, morning}, ".            <DIR>     06-01-24   9:05a\r\n"},
        {{"..", true, 0, morning}, "..           <DIR>     06-01-24   9:05a\r\n"},
        // Over 10 digits the size widens its column; the date keeps its blank.
        {{"A.B", false, 12345678901, morning}, "A        B  12345678901 06-01-24   9:05a\r\n"},
        {{"BIG.DAT", false, 107374182400, morning},
         "BIG      DAT107374182400 06-01-24   9:05a\r\n"},
    };
    for (const Case& c : cases) {
        std::string line;
        doscmd::append_entry_line(line, c.entry);
        EXPECT_EQ(line, c.want);
    }
}

// DOS stamps the years 1980 to 2107: any other time shows as the nearest end of
// that range, never with a year of more than two digits or a negative one.
TEST(DoscmdListing, DatesOutsideTheYearsOfDosStampsShowTheNearestEndOfThem) {
    struct Case {
        doscmd::LocalTime time;
        std::string want;
    };
    const Case cases[] = {
        {{std::numeric_limits<int>::min(), 1, 1, 0, 0}, "01-01-80  12:00a"},
        {{-1199, 2, 15, 14, 13}, "01-01-80  12:00a"},
        {{1901, 12, 13, 20, 45}, "01-01-80  12:00a"},
        {{1979, 12, 31, 23, 59}, "01-01-80  12:00a"},
        {{1980, 1, 1, 0, 0}, "01-01-80  12:00a"},
        {{1980, 1, 1, 0, 1}, "01-01-80  12:01a"},
        {{2107, 12, 31, 23, 59}, "12-31-07  11:59p"},
        {{2108, 1, 1, 0, 0}, "12-31-07  11:59p"},
        {{std::numeric_limits<int>::max(), 12, 4, 15, 30}, "12-31-07  11:59p"},
    };
    for (const Case& c : cases) {
        std::string line;
        doscmd::append_entry_line(line, {"OLD", false, 0, c.time});
        EXPECT_EQ(line, "OLD                  0 " + c.want + "\r\n") << c.time.year;
    }
}

TEST(DoscmdListing, HeadingAndSummary) {
    EXPECT_EQ(doscmd::listing_heading("C:\\WORK", 0x1A2B3C4D),
              "\r\n Volume in drive C has no label\r\n Volume Serial Number is 1A2B-3C4D\r\n"
              " Directory of C:\\WORK\r\n\r\n");
    struct Case {
        std::size_t entries;
        std::uint64_t file_bytes;
        std::uint64_t bytes_free;
        std::string want;
    };
    // Totals over 10 digits widen the field; a blank stays after "file(s)".
    const Case cases[] = {
        {7, 123456, 987654321,
         "        7 file(s)     123456 bytes\r\n                   987654321 bytes free\r\n"},
        {2, 1234567890, 0,
         "        2 file(s) 1234567890 bytes\r\n                           0 bytes free\r\n"},
        {2, 12345678901, 123456789012,
         "        2 file(s) 12345678901 bytes\r\n                 123456789012 bytes free\r\n"},
        {3, 1207885824000, 0,
         "        3 file(s) 1207885824000 bytes\r\n                           0 bytes free\r\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(doscmd::listing_summary(c.entries, c.file_bytes, c.bytes_free), c.want)
            << c.file_bytes;
    }
}

}  // namespace
