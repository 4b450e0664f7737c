// The choice table against the set of 20 codes that start data02.exe, for every
// Integer.
#include <gtest/gtest.h>

#include <limits>
#include <set>

#include "launcher/choice_table.hpp"

namespace {

TEST(ChoiceTable, EveryIntegerChoosesDataTwoExactlyForTheTwentyCodes) {
    const std::set<int> second_program_codes{12, 13, 14, 15, 16, 27, 28, 29,   30,   32,
                                             34, 35, 36, 40, 42, 44, 46, 1003, 1004, 2000};
    ASSERT_EQ(second_program_codes.size(), 20U);
    for (int code = std::numeric_limits<common::Integer>::min();
         code <= std::numeric_limits<common::Integer>::max(); ++code) {
        const auto want = second_program_codes.contains(code) ? "data02.exe" : "data01.exe";
        ASSERT_EQ(launcher::next_program(static_cast<common::Integer>(code)), want)
            << "code " << code;
    }
}

static_assert(launcher::choice_table_size == 46);

TEST(ChoiceTable, FortySixEntriesEachCodeOnceInTheTestedOrder) {
    const auto& table = launcher::choice_table();
    std::set<int> codes;
    for (const launcher::Choice& choice : table) {
        EXPECT_TRUE(codes.insert(choice.resume_code).second) << choice.resume_code;
    }
    EXPECT_EQ(table.front().resume_code, 1004);
    EXPECT_EQ(table[5].resume_code, 6000);
    EXPECT_EQ(table.back().resume_code, 46);
    const auto first = std::count_if(table.begin(), table.end(), [](const launcher::Choice& c) {
        return c.program == "data01.exe";
    });
    EXPECT_EQ(first, 26);
}

}  // namespace
