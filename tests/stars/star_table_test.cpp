// The respawn arithmetic and the random source.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "listed_random_source.hpp"
#include "stars/random_source.hpp"
#include "stars/star_table.hpp"

namespace {

using common::Integer;
using common::Real;
using stars_test::ListedRandomSource;

constexpr Real resolution = 1.0F / 16777216.0F;  // 2^-24

TEST(RespawnStep, RoundsHalvesToEvenAndTakesTheSignFromTwiceR) {
    struct Case {
        const char* name;
        Real r;
        Integer magnitude;
        bool negative;
    };
    const Case cases[] = {
        {"0", 0.0F, 1, false},
        {"0.125 is a half: 2, not 1", 0.125F, 2, false},
        {"0.375 is a half: 2, not 3", 0.375F, 2, false},
        {"largest below 0.5 stays positive", 0.5F - resolution, 3, false},
        {"0.5 negates", 0.5F, 3, true},
        {"0.625 is a half: 4, not 3", 0.625F, 4, true},
        {"0.875 is a half: 4, not 5", 0.875F, 4, true},
        {"largest below 1", 1.0F - resolution, 5, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(stars::step_magnitude(c.r), c.magnitude) << c.name;
        EXPECT_EQ(stars::step_is_negative(c.r), c.negative) << c.name;
    }
}

// Over every value the source can give: magnitudes 1 and 5 half as likely as
// 2, 3 and 4 (the halves at 0.125, 0.375, 0.625 and 0.875 going to even), a
// negative sign for exactly half of them.
TEST(RespawnStep, OverAllValuesGivesTheExactMagnitudeCounts) {
    constexpr std::uint32_t values = 1U << 24U;
    std::array<std::uint32_t, 6> counts{};
    std::uint32_t negatives = 0;
    for (std::uint32_t k = 0; k < values; ++k) {
        const Real r = static_cast<Real>(k) * resolution;
        const Integer magnitude = stars::step_magnitude(r);
        ASSERT_TRUE(magnitude >= 1 && magnitude <= 5) << "k = " << k;
        ++counts[static_cast<std::size_t>(magnitude)];
        negatives += stars::step_is_negative(r) ? 1U : 0U;
    }
    constexpr std::uint32_t eighth = values / 8;
    EXPECT_EQ(counts[1], eighth);
    EXPECT_EQ(counts[2], 2 * eighth + 1);
    EXPECT_EQ(counts[3], 2 * eighth - 1);
    EXPECT_EQ(counts[4], 2 * eighth + 1);
    EXPECT_EQ(counts[5], eighth - 1);
    EXPECT_EQ(negatives, values / 2);
}

TEST(Respawn, TakesFourValuesPerStarInTheOrderOfTheSteps) {
    // magnitude dx, sign dx, magnitude dy, sign dy; then the next star's four.
    ListedRandomSource random({0.0F, 0.5F, 0.875F, 0.5F - resolution,  //
                               1.0F - resolution, 0.0F, 0.125F, 0.99F});
    stars::StarTable table;
    table.x[7] = 300;
    table.y[7] = 4;
    table.dx[7] = 3;
    table.dy[7] = -3;
    stars::respawn(table, 7, random);
    EXPECT_EQ(random.taken(), 4U);
    EXPECT_EQ(table.x[7], 160);
    EXPECT_EQ(table.y[7], 100);
    EXPECT_EQ(table.dx[7], -1);
    EXPECT_EQ(table.dy[7], 4);

    stars::respawn(table, 8, random);
    EXPECT_EQ(random.taken(), 8U);
    EXPECT_EQ(table.dx[8], 5);
    EXPECT_EQ(table.dy[8], -2);
    // Nothing else of the table was touched.
    EXPECT_EQ(table.x[0], 0);
    EXPECT_EQ(table.dx[9], 0);
}

TEST(SecondsSinceMidnight, JoinsTheTimeOfDayWithHundredths) {
    struct Case {
        pc::TimeOfDay time;
        Real seconds;
    };
    const Case cases[] = {
        {{0, 0, 0, 0}, 0.0F},
        {{0, 0, 1, 5}, 1.05F},
        {{12, 34, 56, 78}, 45296.78F},
        {{23, 59, 59, 99}, 86399.99F},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(stars::seconds_since_midnight(c.time), c.seconds) << c.seconds;
    }
}

TEST(SeededRandomSource, GivesMultiplesOfTwoToTheMinus24BelowOneFromItsSeed) {
    stars::SeededRandomSource first;
    stars::SeededRandomSource same;
    stars::SeededRandomSource next_hundredth;
    first.seed(45296.78F);
    same.seed(45296.78F);
    next_hundredth.seed(45296.79F);
    int differences = 0;
    for (int i = 0; i < 1000; ++i) {
        const Real r = first.next();
        ASSERT_GE(r, 0.0F);
        ASSERT_LT(r, 1.0F);
        const Real k = r * 16777216.0F;
        ASSERT_EQ(k, std::floor(k)) << r;
        EXPECT_EQ(same.next(), r);
        differences += next_hundredth.next() != r ? 1 : 0;
    }
    EXPECT_GT(differences, 990);

    // Seeding again starts the sequence afresh.
    stars::SeededRandomSource again;
    again.seed(45296.78F);
    first.seed(45296.78F);
    EXPECT_EQ(first.next(), again.next());
}

}  // namespace
