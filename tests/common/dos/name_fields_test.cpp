// The 8+3 name fields: written padded for the listing and the patterns, read
// back unpadded from the name columns of a listing line.
#include "common/dos/name_fields.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using common::dos::NameFields;

TEST(NameFields, PadTheBaseToEightAndTheExtensionToThreeColumns) {
    struct Case {
        std::string name;
        NameFields want;
        std::string listed;  // as the listing writes it, a blank between the fields
    };
    const Case cases[] = {
        {"DATA01.EXE", {"DATA01  ", "EXE"}, "DATA01   EXE"},
        {"KALDOVER.SWP", {"KALDOVER", "SWP"}, "KALDOVER SWP"},
        {"TEMP", {"TEMP    ", "   "}, "TEMP        "},
        {"A.B", {"A       ", "B  "}, "A        B  "},
        {"ALONGN~1.TEX", {"ALONGN~1", "TEX"}, "ALONGN~1 TEX"},
        {".", {".       ", "   "}, ".           "},
        {"..", {"..      ", "   "}, "..          "},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(common::dos::name_fields(c.name), c.want) << c.name;
        std::string listed = "|";
        common::dos::append_listed_name(listed, c.name);
        EXPECT_EQ(listed, "|" + c.listed) << c.name;
        // What the listing writes, its scan reads back.
        EXPECT_EQ(common::dos::listed_name_fields(c.listed), c.want) << c.name;
    }
}

TEST(NameFields, AreReadFromColumnsOneToEightAndTenToTwelveOfAListingLine) {
    struct Case {
        std::string line;
        NameFields want;
    };
    const Case cases[] = {
        {"DATA01   EXE        28 06-01-24   9:05a", {"DATA01  ", "EXE"}},
        {"KALDOVERxSWP", {"KALDOVER", "SWP"}},  // column 9 is no field
        {"KALDOVER SW", {"KALDOVER", "SW"}},
        {"KALDOVER S", {"KALDOVER", "S"}},
        {"KALDOVER ", {"KALDOVER", ""}},
        {"TEMP", {"TEMP", ""}},
        {"", {"", ""}},
        {"        2 file(s)", {"        ", " fi"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(common::dos::listed_name_fields(c.line), c.want) << c.line;
    }
}

}  // namespace
