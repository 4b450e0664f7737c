// DIR's name patterns, matched field by field against 8.3 names.
#include "doscmd/name_pattern.hpp"

#include <gtest/gtest.h>

namespace {

// Turns each pattern into fields and matches a name against them, so a row fails either because
// its pattern is refused or because the answer differs from the one wanted.
TEST(DoscmdNamePattern, MatchesBaseAndExtensionFieldByField) {
    struct Case {
        std::string pattern;
        std::string name;
        bool want;
    };
    const Case cases[] = {
        {"*.*", "DATA01.EXE", true},
        {"*.*", "TEMP", true},
        {"*.*", ".", true},
        {"*.exe", "DATA01.EXE", true},
        {"*.exe", "TEMP", false},
        {"data01", "DATA01.EXE", true},
        {"data01", "DATA011.EXE", false},
        {"d?ta0?.*", "DATA01.COM", true},
        {"*.", "TEMP", true},
        {"*.", "DATA01.EXE", false},
        {"temp?", "TEMP", true},
        {"da*xx.e*", "DATA01.EXE", true},
        {"*.exe", ".", false},
    };
    for (const Case& c : cases) {
        const auto fields = doscmd::pattern_fields(c.pattern);
        // A refused pattern yields no fields, so the test must stop here before the next line
        // dereferences them.
        ASSERT_TRUE(fields) << c.pattern;
        EXPECT_EQ(doscmd::matches(c.name, *fields), c.want) << c.pattern << " " << c.name;
    }
    // A second dot or a "+" yields no fields at all.
    EXPECT_FALSE(doscmd::pattern_fields("a.b.c"));
    EXPECT_FALSE(doscmd::pattern_fields("a+b"));
}

}  // namespace
