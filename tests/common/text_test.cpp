#include "common/text.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <type_traits>

namespace {

using common::Text;

TEST(Substring, FollowsTheOneBasedEdgeRules) {
    struct Case {
        const char* name;
        std::string_view text;
        int start;
        int length;
        std::string_view want;
    };
    const Case cases[] = {
        {"whole", "KALDOVER SWP", 1, 12, "KALDOVER SWP"},
        {"name field", "KALDOVER SWP", 1, 8, "KALDOVER"},
        {"extension field", "KALDOVER SWP", 10, 3, "SWP"},
        {"length past the end stops at the end", "TEMP", 1, 8, "TEMP"},
        {"start at the last character", "ABC", 3, 5, "C"},
        {"start just beyond the end", "ABC", 4, 1, ""},
        {"start far beyond the end", "KALDOVER", 10, 3, ""},
        {"empty text", "", 1, 8, ""},
        {"zero length", "ABC", 1, 0, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(common::substring(c.text, c.start, c.length), c.want) << c.name;
    }
}

TEST(UpperCase, ChangesOnlyTheAsciiLowerCaseLetters) {
    Text all_bytes;
    for (int b = 0; b < 256; ++b) {
        all_bytes += static_cast<char>(b);
    }
    const Text upper = common::upper_case(all_bytes);
    ASSERT_EQ(upper.size(), 256U);
    for (int b = 0; b < 256; ++b) {
        const int want = (b >= 'a' && b <= 'z') ? b - 32 : b;
        EXPECT_EQ(static_cast<unsigned char>(upper[b]), want) << "byte " << b;
    }
}

TEST(EqualIgnoringCase, IgnoresOnlyTheCaseOfAsciiLetters) {
    struct Case {
        std::string_view a;
        std::string_view b;
        bool want;
    };
    const Case cases[] = {
        {"KALDOVER.SWP", "kaldover.swp", true},
        {"Dir", "DIR", true},
        {"", "", true},
        {"DIR", "DIRX", false},   // a longer text is another text
        {"DIR", "DIR ", false},   // and so is a trailing blank
        {"\x5B", "\x7B", false},  // "[" and "{" are no letter pair
        {"\xE9", "\xC9", false},  // nor are bytes from 128 up, whatever the locale
        {std::string_view("A\0B", 3), std::string_view("a\0b", 3), true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(common::equal_ignoring_case(c.a, c.b), c.want) << c.a << " / " << c.b;
        EXPECT_EQ(common::equal_ignoring_case(c.b, c.a), c.want) << c.b << " / " << c.a;
    }
}

// Text is the standard string, whose equality asks for the same length and the
// same bytes: the letter case, a trailing blank and an embedded NUL all count.
// (Joining with + is what the listing scan does to build the name it compares.)
static_assert(std::is_same_v<Text, std::string>);
static_assert(std::string_view("kaldover.swp") != std::string_view("KALDOVER.SWP"));
static_assert(std::string_view("KALDOVER.SWP") != std::string_view("KALDOVER.SWP "));
static_assert(std::string_view("A\0B", 3) != std::string_view("A"));

TEST(IntegerFromBytes, IsLowByteFirstTwosComplement) {
    EXPECT_EQ(common::integer_from_bytes(236, 3), 1004);
    EXPECT_EQ(common::integer_from_bytes(112, 23), 6000);
    EXPECT_EQ(common::integer_from_bytes(0, 128), -32768);
    EXPECT_EQ(common::integer_from_bytes(255, 255), -1);
    EXPECT_EQ(common::integer_from_bytes(255, 127), 32767);
}

TEST(AppendHex4, AddsFourUpperCaseDigitsWithLeadingZeros) {
    struct Case {
        std::uint16_t value;
        std::string_view want;
    };
    const Case cases[] = {
        {0x0000, "0000"}, {0x0007, "0007"}, {0x00C0, "00C0"},
        {0x1A2B, "1A2B"}, {0xABCD, "ABCD"}, {0xFFFF, "FFFF"},
    };
    for (const Case& c : cases) {
        Text out = "at ";
        common::append_hex4(out, c.value);
        EXPECT_EQ(out, "at " + Text(c.want)) << c.value;
    }
}

}  // namespace
