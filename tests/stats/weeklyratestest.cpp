// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "stats/weeklyrates.h"

#include <gtest/gtest.h>

#include <limits>
#include <numeric>

using tessaly::stats::Area;
using tessaly::stats::WeekSums;

namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr std::int32_t int32Max = std::numeric_limits<std::int32_t>::max();

// Rows numbered 1, 2, 3, ... newest first, each row's cases equal to a power of two so that every
// window's sum says exactly which rows it took.
std::vector<std::int32_t> powersOfTwo(int rows)
{
    // Bits up to 30 fit a signed 32-bit count, so at most 31 rows can be asked for; the longest
    // case below uses 28.
    std::vector<std::int32_t> cases;
    for (int i = 0; i < rows; ++i)
        cases.push_back(std::int32_t(1) << i);
    return cases;
}

std::int32_t rowsSum(int first, int last) // 1-based, inclusive
{
    std::int32_t sum = 0;
    // Row i carries 2 to the power i - 1. rowsSum(1, 3) is 1 + 2 + 4 = 7, and rowsSum(8, 14) is
    // 16384 - 128 = 16256.
    for (int i = first; i <= last; ++i)
        sum += std::int32_t(1) << (i - 1);
    return sum;
}

} // namespace

TEST(WeekSums, WindowsCountRowsNewestFirst)
{
    struct Case {
        const char *name;
        int rows;
        std::size_t rowsPerWeek;
        WeekSums expected;
    };
    // With less than two weeks of rows the second window keeps its length and slides back towards
    // the newest, overlapping the first: of 10 rows it takes the last seven, 4-10. With a week or
    // less both windows take every row. rowsPerWeek is seven times the number of bands, so two
    // bands need 14 rows for a week.
    const Case cases[] = {
        {"14 rows: 1-7 and 8-14", 14, 7, {rowsSum(1, 7), rowsSum(8, 14)}},
        {"10 rows: 1-7 and 4-10", 10, 7, {rowsSum(1, 7), rowsSum(4, 10)}},
        {"7 rows: the same rows twice", 7, 7, {rowsSum(1, 7), rowsSum(1, 7)}},
        {"3 rows: all rows twice", 3, 7, {rowsSum(1, 3), rowsSum(1, 3)}},
        {"two bands, 28 rows: 1-14 and 15-28", 28, 14, {rowsSum(1, 14), rowsSum(15, 28)}},
        {"two bands, 20 rows: 1-14 and 7-20", 20, 14, {rowsSum(1, 14), rowsSum(7, 20)}},
    };
    for (const auto &c : cases) {
        const auto sums = tessaly::stats::weekSums(powersOfTwo(c.rows), c.rowsPerWeek);
        ASSERT_TRUE(sums) << c.name;
        EXPECT_EQ(*sums, c.expected) << c.name;
    }
    EXPECT_FALSE(tessaly::stats::weekSums({}, 7)) << "no rows, no weeks";
}

// Counts of up to 2^31 - 1 on every row: the sums are exact, never stopped at the 32-bit limit.
TEST(WeekSums, SumsAreExactBeyondThe32BitRange)
{
    // Two rows are less than a week, so this week takes both: 2,147,483,647 + 1 is the first value
    // that no longer fits.
    const auto justOver = tessaly::stats::weekSums(std::vector<std::int32_t>{int32Max, 1}, 7);
    ASSERT_TRUE(justOver);
    EXPECT_EQ(justOver->thisWeek, 2147483648);

    // Two weeks of the largest count, and the same with the newest day one less.
    std::vector<std::int32_t> rows(14, int32Max);
    const auto full = tessaly::stats::weekSums(rows, 7);
    ASSERT_TRUE(full);
    EXPECT_EQ(*full, (WeekSums{15032385529, 15032385529})); // 7 x 2,147,483,647
    // Index 0 is the newest row, which only this week's window holds. The previous week must keep
    // its sum.
    rows[0] -= 1;
    const auto lessOne = tessaly::stats::weekSums(rows, 7);
    ASSERT_TRUE(lessOne);
    EXPECT_EQ(*lessOne, (WeekSums{15032385528, 15032385529}));
    // Exact equality is right here: both numbers are whole and far below 2 to the power 53, so a
    // double holds them exactly and just one division rounds.
    EXPECT_EQ(tessaly::stats::weekGrowth(*lessOne), -1.0 / 15032385529.0);
    // Per 100,000 people in a population of 100,000, the rate equals the number of cases.
    EXPECT_EQ(tessaly::stats::caseRate(full->thisWeek, 100000), 15032385529.0);
}

TEST(WeekGrowth, FractionOfThePreviousWeek)
{
    struct Case {
        const char *name;
        WeekSums sums;
        double expected;
    };
    // Growth is the difference divided by the previous week, as in (-4 - 8) / 8 = -1.5. A previous
    // week of 0 or less cannot serve as a base, so the result is then infinity or 0, depending on
    // whether this week has cases. The last two rows need the difference taken in more than 32
    // bits: -2,147,483,648 - 1 would wrap around.
    const Case cases[] = {
        {"rise by half", {30, 20}, 0.5},
        {"fall by half", {10, 20}, -0.5},
        {"from nothing", {5, 0}, inf},
        {"nothing both weeks", {0, 0}, 0.0},
        {"negative previous week counts as nothing", {5, -3}, inf},
        {"nothing after a negative week", {0, -3}, 0.0},
        {"negative this week", {-4, 8}, -1.5},
        {"difference outside the 32-bit range", {std::numeric_limits<std::int32_t>::min(), 1}, -2147483649.0},
        {"weeks beyond 32 bits", {15032385529, 7516192764}, 7516192765.0 / 7516192764.0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(tessaly::stats::weekGrowth(c.sums), c.expected) << c.name;
}

TEST(CaseRate, PerHundredThousandPeople)
{
    struct Case {
        const char *name;
        std::int64_t cases;
        std::optional<std::int64_t> population;
        std::optional<double> expected;
    };
    // 50 x 100,000 / 250,000 = 20. For 30,000 cases the product is 3,000,000,000, above the signed
    // 32-bit limit, before the division brings it down. No cases give a known rate of 0, while a
    // population that is missing, zero or negative gives no rate at all.
    const Case cases[] = {
        {"50 over 250,000", 50, 250000, 20.0},
        {"30,000 cases: the product leaves 32 bits", 30000, 1000, 3000000.0},
        {"largest count", int32Max, 1, double(int32Max) * 100000.0},
        {"a week of the largest count", 15032385529, 1000000, 1503238552.9},
        {"population beyond 32 bits", 50, 5000000000, 0.001},
        {"no cases", 0, 5000, 0.0},
        {"population 0", 50, 0, std::nullopt},
        {"negative population", 50, -10, std::nullopt},
        {"population unknown", 50, std::nullopt, std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(tessaly::stats::caseRate(c.cases, c.population), c.expected) << c.name;
}

TEST(Area, PopulationForAges)
{
    Area area;
    area.populationsForAges = {{"05_09", 1000}, {"10_14", 2500}, {"90+", int32Max}};
    struct Case {
        const char *name;
        std::vector<std::string> ages;
        std::optional<std::int64_t> expected;
    };
    // No ages add up to a known 0, not to an unknown population. One band without a record makes
    // the total unknown, so that 2500 is not taken for the people of both bands. In the last case
    // 1000 + 2,147,483,647 has to be summed in 64 bits.
    const Case cases[] = {
        {"no ages", {}, 0},
        {"one band", {"10_14"}, 2500},
        {"two bands", {"05_09", "10_14"}, 3500},
        {"a band without a record", {"10_14", "15_19"}, std::nullopt},
        {"sum beyond the 32-bit range", {"05_09", "90+"}, 2147484647},
    };
    for (const auto &c : cases)
        EXPECT_EQ(area.population(c.ages), c.expected) << c.name;
}

TEST(WithWeeklyRates, RateAndGrowthFromTheRows)
{
    Area base;
    base.name = "Avon";
    base.id = "E1";
    // 15_19 is recorded as 0 and 20_24 is not recorded at all. Both lead to no rate, by different
    // ways.
    base.populationsForAges = {{"10_14", 250000}, {"15_19", 0}};
    base.lastWeekCaseRate = 99; // stale values from an earlier run must not survive
    base.lastWeekCaseGrowth = 99;

    // 14 rows: this week 50 (rows 1-7), previous week 25.
    const std::vector<std::int32_t> twoWeeks = {10, 10, 10, 10, 5, 5, 0, 5, 5, 5, 5, 5, 0, 0};

    struct Case {
        const char *name;
        std::vector<std::int32_t> rows;
        std::vector<std::string> ages;
        std::optional<double> rate, growth;
    };
    // The newest seven rows sum to 50 and the older seven to 25: the rate is 50 x 100,000 /
    // 250,000 = 20 and the growth (50 - 25) / 25 = 1. Growth needs no population, so it is still
    // given where the rate is missing.
    const Case cases[] = {
        {"two weeks", twoWeeks, {"10_14"}, 20.0, 1.0},
        {"no rows: nothing", {}, {"10_14"}, std::nullopt, std::nullopt},
        {"population 0: growth only", twoWeeks, {"15_19"}, std::nullopt, 1.0},
        {"population missing: growth only", twoWeeks, {"20_24"}, std::nullopt, 1.0},
    };
    for (const auto &c : cases) {
        const Area area = tessaly::stats::withWeeklyRates(base, c.rows, c.ages);
        EXPECT_EQ(area.lastWeekCaseRate, c.rate) << c.name;
        EXPECT_EQ(area.lastWeekCaseGrowth, c.growth) << c.name;
        // Only the two weekly values may differ from the base; the rest must come through
        // unchanged.
        EXPECT_EQ(area.name, base.name);
        EXPECT_EQ(area.id, base.id);
        EXPECT_EQ(area.populationsForAges, base.populationsForAges);
    }
}

TEST(RateTrend, SevenDaySumsSlideOneDayAtATimeOldestFirst)
{
    // A naive reference: the window of day d (0 the newest) is rows [d * perDay, d * perDay + 7 * perDay).
    const auto reference = [](const std::vector<std::int32_t> &rows, std::size_t perDay, double population,
                              std::size_t days) {
        std::vector<float> trend;
        // Only whole windows count. With ten rows at one a day, day 3 takes rows 3 to 9 and day 4
        // would run past the end, which leaves four windows.
        for (std::size_t day = 0; day < days && day * perDay + 7 * perDay <= rows.size(); ++day) {
            double sum = 0;
            for (std::size_t row = day * perDay; row < day * perDay + 7 * perDay; ++row)
                sum += rows[row];
            // Inserting at the front turns the newest-first walk into an oldest-first trend.
            // Narrowing to float comes last, after the arithmetic in double, which is what allows
            // the exact comparison below.
            trend.insert(trend.begin(), float(sum * 100000.0 / population));
        }
        return trend;
    };
    // On a ramp each window has a different sum, so a shifted or reversed trend cannot pass. 150
    // rows hold more than 56 windows at one row a day (62 rows needed) and at two (124 needed), so
    // the limit of 56 days is tested too.
    std::vector<std::int32_t> ramp(150);
    std::iota(ramp.begin(), ramp.end(), 1);
    const std::vector<std::int32_t> huge(70, 30000000); // week sums beyond 32 bits

    struct Case {
        const char *name;
        std::vector<std::int32_t> rows;
        std::size_t perDay;
        std::optional<std::int32_t> population;
        std::size_t expectedDays;
    };
    const Case cases[] = {
        {"eight weeks and more of one band", ramp, 1, 250000, 56},
        {"two bands a day", ramp, 2, 1000, 56},
        {"ten days: four windows", std::vector<std::int32_t>(ramp.begin(), ramp.begin() + 10), 1, 1000, 4},
        {"exactly a week: one window", std::vector<std::int32_t>(ramp.begin(), ramp.begin() + 14), 2, 1000, 1},
        {"less than a week: nothing", std::vector<std::int32_t>(ramp.begin(), ramp.begin() + 6), 1, 1000, 0},
        {"no rows", {}, 1, 1000, 0},
        {"population 0", ramp, 1, 0, 0},
        {"population missing", ramp, 1, std::nullopt, 0},
        {"sums beyond 32 bits", huge, 1, 1000, 56},
    };
    for (const auto &c : cases) {
        const auto trend = tessaly::stats::rateTrend(c.rows, c.perDay, c.population);
        ASSERT_EQ(trend.size(), c.expectedDays) << c.name;
        // The cases without a population expect no days, so this check also keeps an empty
        // optional from being dereferenced.
        if (c.expectedDays > 0) {
            EXPECT_EQ(trend, reference(c.rows, c.perDay, *c.population, 56)) << c.name;
        }
    }

    // The newest day's value is the area's weekly rate.
    const std::vector<std::int32_t> rows = {10, 10, 10, 10, 5, 5, 0, 5, 5, 5, 5, 5, 0, 0};
    Area area;
    area.populationsForAges = {{"10_14", 250000}};
    const Area rated = tessaly::stats::withWeeklyRates(area, rows, {"10_14"});
    // The trend runs oldest first, so back() is the newest day. Both sides come to 20, by separate
    // functions.
    EXPECT_EQ(tessaly::stats::rateTrend(rows, 1, 250000).back(), float(*rated.lastWeekCaseRate));
}

TEST(PopulationMap, BehavesAsASortedMap)
{
    tessaly::stats::PopulationMap a;
    // The keys go in out of order on purpose, to show that the map sorts them itself.
    a["90+"] = 3;
    a["00_04"] = 1;
    a["45_49"] = 2;
    // Adds to the entry that is already there, giving 11, and must not create a second 00_04.
    a["00_04"] += 10;
    const tessaly::stats::PopulationMap b = {{"00_04", 11}, {"45_49", 2}, {"90+", 3}};
    EXPECT_EQ(a, b) << "the order of insertion does not matter";
    std::vector<std::string> ages;
    for (const auto &[age, population] : a)
        ages.push_back(age);
    EXPECT_EQ(ages, (std::vector<std::string>{"00_04", "45_49", "90+"}));
    EXPECT_EQ(a.at("45_49"), 2);
    EXPECT_FALSE(a.contains("50_54"));
    EXPECT_THROW((void)a.at("50_54"), std::out_of_range);
    // Still three: neither contains() nor the failed at() has added an entry for 50_54.
    EXPECT_EQ(a.size(), 3u);
}
