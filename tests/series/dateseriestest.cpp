// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "series/dateseries.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <random>

using namespace tessaly::series;
using tessaly::store::AreaAgeDateCases;

namespace {

// One record per (date, cases) pair, all in one area and band unless given.
std::vector<AreaAgeDateCases> records(std::initializer_list<std::pair<const char *, int>> rows)
{
    std::vector<AreaAgeDateCases> out;
    for (const auto &[date, cases] : rows)
        out.push_back({"00_04", "E06000001", cases, date});
    return out;
}

std::vector<DateCaseValue> rows(std::initializer_list<std::pair<const char *, int>> list)
{
    // Only the date and the count are filled in. The seven-row sum and the rate stay 0, which is
    // enough for makeCasesSince: its expected totals, such as 3 + 4 + 6 = 13, come from the
    // counts.
    std::vector<DateCaseValue> out;
    for (const auto &[date, cases] : list)
        out.push_back({cases, 0, 0.0, date});
    return out;
}

// The three expected lists run in parallel, with one entry for each distinct date of the input in
// ascending order.
struct SeriesCase {
    const char *name;
    std::vector<AreaAgeDateCases> input;
    std::vector<std::string> dates;
    std::vector<std::int64_t> cases;
    std::vector<std::int64_t> lastWeekCases;
};

// The cases of this fixture run under the prefix Series, which keeps them apart from the plain
// tests that use the same suite name.
class RollingSums : public ::testing::TestWithParam<SeriesCase> {};

TEST_P(RollingSums, RowsTotalsAndSevenRowSums)
{
    const SeriesCase &c = GetParam();
    const auto values = makeDateCaseValues(c.input, 100000);
    std::vector<std::string> dates;
    std::vector<std::int64_t> cases, lastWeek;
    for (const auto &v : values) {
        dates.push_back(v.date);
        cases.push_back(v.cases);
        lastWeek.push_back(v.lastWeekCases);
        // With a population of 100,000 the rate is the sum itself.
        ASSERT_TRUE(v.lastWeekCaseRate.has_value());
        EXPECT_DOUBLE_EQ(*v.lastWeekCaseRate, v.lastWeekCases) << v.date;
    }
    // Comparing whole lists also checks their length, so a dropped date or an added zero row fails
    // here.
    EXPECT_EQ(dates, c.dates);
    EXPECT_EQ(cases, c.cases);
    EXPECT_EQ(lastWeek, c.lastWeekCases);
}

// The window counts rows, not days. In EightDaysOneToEight the last sum drops the first row: 2 + 3
// + ... + 8 = 35. In MissingDaysAreNotFilled the 106 on 2021-01-08 still holds the 100 of
// 2021-01-01, which seven calendar days would leave out; one row later it is gone and the sum is
// 7. In AreasAndBandsOfOneDateMakeOneRow, 1 + 2 + 4 gives the first row's 7, and 8 + 16 the second
// row's 24.
INSTANTIATE_TEST_SUITE_P(
    Series, RollingSums,
    ::testing::Values(SeriesCase{"EightDaysOneToEight",
                                 records({{"2021-01-01", 1},
                                          {"2021-01-02", 2},
                                          {"2021-01-03", 3},
                                          {"2021-01-04", 4},
                                          {"2021-01-05", 5},
                                          {"2021-01-06", 6},
                                          {"2021-01-07", 7},
                                          {"2021-01-08", 8}}),
                                 {"2021-01-01", "2021-01-02", "2021-01-03", "2021-01-04", "2021-01-05", "2021-01-06",
                                  "2021-01-07", "2021-01-08"},
                                 {1, 2, 3, 4, 5, 6, 7, 8},
                                 {1, 3, 6, 10, 15, 21, 28, 35}},
                      SeriesCase{"FewerThanSevenDatesGiveRunningTotals",
                                 records({{"2021-03-01", 5}, {"2021-03-02", 0}, {"2021-03-03", 2}}),
                                 {"2021-03-01", "2021-03-02", "2021-03-03"},
                                 {5, 0, 2},
                                 {5, 5, 7}},
                      SeriesCase{"AreasAndBandsOfOneDateMakeOneRow",
                                 {{"90+", "E1", 1, "2021-01-01"},
                                  {"00_04", "E1", 2, "2021-01-01"},
                                  {"90+", "E0", 4, "2021-01-01"},
                                  {"00_04", "E1", 8, "2021-01-02"},
                                  {"05_09", "E0", 16, "2021-01-02"}},
                                 {"2021-01-01", "2021-01-02"},
                                 {7, 24},
                                 {7, 31}},
                      // 01-03 and 01-10 have no records: no zero rows, and the last row's seven rows reach back
                      // to 01-02, ten days earlier.
                      SeriesCase{"MissingDaysAreNotFilled",
                                 records({{"2021-01-01", 100},
                                          {"2021-01-02", 1},
                                          {"2021-01-04", 1},
                                          {"2021-01-05", 1},
                                          {"2021-01-06", 1},
                                          {"2021-01-07", 1},
                                          {"2021-01-08", 1},
                                          {"2021-01-09", 1},
                                          {"2021-01-11", 1}}),
                                 {"2021-01-01", "2021-01-02", "2021-01-04", "2021-01-05", "2021-01-06", "2021-01-07",
                                  "2021-01-08", "2021-01-09", "2021-01-11"},
                                 {100, 1, 1, 1, 1, 1, 1, 1, 1},
                                 {100, 101, 102, 103, 104, 105, 106, 7, 7}},
                      SeriesCase{"EmptySnapshot", {}, {}, {}, {}},
                      SeriesCase{"OneRecord", records({{"2020-03-01", 9}}), {"2020-03-01"}, {9}, {9}}),
    [](const auto &info) { return std::string(info.param.name); });

// Compares long random series against a direct sum of each row and its six predecessors.
TEST(RollingSums, MatchAnIndependentSumOverSevenRows)
{
    // The fixed seed repeats the same series on each run with a given standard library, so a
    // failure can be reproduced.
    std::mt19937 random(20210601);
    std::uniform_int_distribution<int> cases(0, 500), perDate(1, 4), gap(0, 3);
    std::vector<AreaAgeDateCases> input;
    std::vector<int> totals;
    int day = 0;
    for (int row = 0; row < 300; ++row) {
        // On average one row in four moves on by 3 labels instead of 1, which leaves gaps that the
        // sums must ignore.
        day += 1 + (gap(random) == 0 ? 2 : 0);
        // Dates are compared as text only, so any increasing labels will do.
        char date[16];
        // The zero padding keeps text order equal to number order; without it "day-10" would sort
        // before "day-9".
        std::snprintf(date, sizeof date, "day-%05d", day);
        int total = 0;
        // Writes one to four records for the date, each with a different area code, which must all
        // end up in a single row.
        for (int n = perDate(random); n > 0; --n) {
            const int c = cases(random);
            total += c;
            input.push_back({"00_04", "E" + std::to_string(n), c, date});
        }
        totals.push_back(total);
    }
    const auto values = makeDateCaseValues(input, 123456);
    ASSERT_EQ(values.size(), totals.size());
    for (size_t i = 0; i < totals.size(); ++i) {
        int expected = 0;
        // The test for i >= 6 keeps the unsigned subtraction from wrapping round. Rows 0 to 5
        // start at 0 and give running totals; row 8 adds rows 2 to 8.
        for (size_t j = i >= 6 ? i - 6 : 0; j <= i; ++j)
            expected += totals[j];
        EXPECT_EQ(values[i].cases, totals[i]) << i;
        EXPECT_EQ(values[i].lastWeekCases, expected) << i;
        // Exact equality can be asked for because the same operations are done here in the same
        // order; another order may round differently.
        EXPECT_EQ(*values[i].lastWeekCaseRate, double(expected) / 123456.0 * 100000.0) << i;
    }
}

TEST(RollingSums, RateDividesBeforeMultiplying)
{
    // 28 / 50,000 is 0.00056, which has no exact binary form, and multiplying by 100,000 keeps the
    // error. Multiplying first would give 2,800,000 / 50,000, exactly 56.
    const auto values = makeDateCaseValues(records({{"2021-01-01", 28}}), 50000);
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(*values[0].lastWeekCaseRate, 55.99999999999999);
    EXPECT_NE(*values[0].lastWeekCaseRate, 56.0);
}

TEST(RollingSums, PopulationNotPositiveGivesNoRates)
{
    for (const std::int64_t population : {std::int64_t(0), std::int64_t(-5)}) {
        // With a population of 0 the two rows would divide 0 by 0 and 3 by 0. The rate must be
        // absent, not NaN or infinity, and a negative population must not give a negative rate.
        const auto values = makeDateCaseValues(records({{"2021-01-01", 0}, {"2021-01-02", 3}}), population);
        ASSERT_EQ(values.size(), 2u);
        EXPECT_FALSE(values[0].lastWeekCaseRate) << population;
        EXPECT_FALSE(values[1].lastWeekCaseRate) << population;
        EXPECT_EQ(values[1].lastWeekCases, 3) << "the counts stay";
    }
}

TEST(RollingSums, PopulationBeyondThirtyTwoBitsIsUsedWhole)
{
    const std::int64_t population = 5'000'000'000;
    // The rate is 1 per 100,000. Cut to 32 bits, the population would become 705,032,704 and the
    // rate about 7.09.
    const auto values = makeDateCaseValues(records({{"2021-01-01", 50000}}), population);
    EXPECT_EQ(*values[0].lastWeekCaseRate, 50000.0 / 5e9 * 100000.0);
}

// The expected figures are, in order, the count of all rows, the count from 2021-06-01 on, and the
// share of the population for each.
struct SinceCase {
    const char *name;
    std::vector<DateCaseValue> values;
    std::int64_t population;
    CasesSince expected;
};

class CasesSinceFigures : public ::testing::TestWithParam<SinceCase> {};

TEST_P(CasesSinceFigures, TotalsAndShares)
{
    const SinceCase &c = GetParam();
    const CasesSince got = makeCasesSince(c.values, c.population);
    EXPECT_EQ(got.casesMar2020, c.expected.casesMar2020);
    EXPECT_EQ(got.casesJun2021, c.expected.casesJun2021);
    // Asserted, not just expected, because the values are dereferenced below.
    ASSERT_EQ(got.proportionMar2020.has_value(), c.expected.proportionMar2020.has_value());
    ASSERT_EQ(got.proportionJun2021.has_value(), c.expected.proportionJun2021.has_value());
    // Looking at one share is enough: each case in the table has both or neither, and the asserts
    // above hold the result to that.
    if (c.expected.proportionMar2020) {
        EXPECT_DOUBLE_EQ(*got.proportionMar2020, *c.expected.proportionMar2020);
        EXPECT_DOUBLE_EQ(*got.proportionJun2021, *c.expected.proportionJun2021);
    }
}

// In AroundTheFirstOfJune all rows give 3 + 4 + 6 = 13 and those from 2021-06-01 on give 4 + 6 =
// 10, so the first of June itself counts; over 1,000 people the shares are 0.013 and 0.01. The
// limit is a full date, not a month: with a row of June 2020 in the series, only 4 + 8 = 12 of 15
// count. No matching rows, or no rows at all, give a share of 0.0, while a population of 0 or less
// gives none.
INSTANTIATE_TEST_SUITE_P(
    Series, CasesSinceFigures,
    ::testing::Values(
        SinceCase{"AroundTheFirstOfJune",
                  rows({{"2021-05-31", 3}, {"2021-06-01", 4}, {"2021-06-02", 6}}),
                  1000,
                  {13, 10, 0.013, 0.01}},
        SinceCase{"NoRowOnTheFirstOfJune",
                  rows({{"2021-05-30", 3}, {"2021-06-02", 4}, {"2021-06-03", 6}}),
                  1000,
                  {13, 10, 0.013, 0.01}},
        SinceCase{"DataStartingLater", rows({{"2021-07-01", 5}, {"2021-07-02", 5}}), 100, {10, 10, 0.1, 0.1}},
        SinceCase{"OnlyTheFirstOfJune", rows({{"2021-06-01", 7}}), 70, {7, 7, 0.1, 0.1}},
        SinceCase{"OnlyRowsBeforeJune", rows({{"2021-05-30", 3}, {"2021-05-31", 4}}), 1000, {7, 0, 0.007, 0.0}},
        SinceCase{"JuneOfTheYearBeforeDoesNotCount",
                  rows({{"2020-06-01", 1}, {"2021-05-31", 2}, {"2021-06-01", 4}, {"2022-01-05", 8}}),
                  1000,
                  {15, 12, 0.015, 0.012}},
        SinceCase{"PopulationZeroGivesNoShares",
                  rows({{"2021-05-31", 3}, {"2021-06-01", 4}}),
                  0,
                  {7, 4, std::nullopt, std::nullopt}},
        SinceCase{"NegativePopulationGivesNoShares", rows({{"2021-06-01", 2}}), -5, {2, 2, std::nullopt, std::nullopt}},
        SinceCase{"EmptySeries", {}, 1000, {0, 0, 0.0, 0.0}}),
    [](const auto &info) { return std::string(info.param.name); });

// The largest count a row may hold, in three bands on each of ten days: every total, seven-row sum,
// rate and cases-since figure is exact, against sums worked out here in decimal digits.
TEST(RollingSums, SumsOfTheLargestCountAreExactIn64Bits)
{
    constexpr int largest = std::numeric_limits<std::int32_t>::max();
    // Decimal addition of non-negative numbers written as text, independent of any integer width.
    const auto add = [](const std::string &a, const std::string &b) {
        std::string sum;
        int carry = 0;
        // Works from the last digit to the first and goes on while a carry is left: "95" and "7"
        // give 2, then 0, then the carried 1, so "102".
        for (std::size_t i = 0; i < std::max(a.size(), b.size()) || carry; ++i) {
            const int digit =
                (i < a.size() ? a[a.size() - 1 - i] - '0' : 0) + (i < b.size() ? b[b.size() - 1 - i] - '0' : 0) + carry;
            sum.insert(sum.begin(), char('0' + digit % 10));
            carry = digit / 10;
        }
        return sum;
    };
    std::vector<AreaAgeDateCases> input;
    std::vector<std::string> dates;
    for (int day = 1; day <= 10; ++day) {
        // Single-digit days get a leading zero, so that the dates sort as text in the order they
        // are made.
        dates.push_back("2021-06-" + std::string(day < 10 ? "0" : "") + std::to_string(day));
        for (const char *band : {"00_04", "05_09", "90+"})
            input.push_back({band, "E1", largest, dates.back()});
    }
    const std::int64_t population = 3'000'000'000; // more than 32 bits too
    const auto values = makeDateCaseValues(input, population);
    ASSERT_EQ(values.size(), 10u);
    std::vector<std::string> totals;
    std::string all = "0";
    for (std::size_t i = 0; i < values.size(); ++i) {
        // The three bands of a day make 6,442,450,941, so even a single row's total no longer fits
        // in 32 bits.
        totals.push_back(add(add(std::to_string(largest), std::to_string(largest)), std::to_string(largest)));
        all = add(all, totals.back());
        std::string week = "0";
        for (std::size_t j = i >= 6 ? i - 6 : 0; j <= i; ++j)
            week = add(week, totals[j]);
        EXPECT_EQ(values[i].date, dates[i]);
        EXPECT_EQ(std::to_string(values[i].cases), totals.back()) << dates[i];
        EXPECT_EQ(std::to_string(values[i].lastWeekCases), week) << dates[i];
        // The sums are far below 2 to the power of 53, so turning them into a double loses nothing
        // and the rates can be compared exactly.
        EXPECT_EQ(*values[i].lastWeekCaseRate, std::stod(week) / 3e9 * 1e5) << dates[i];
    }
    // Seven rows of three bands each make the 21.
    EXPECT_EQ(std::to_string(values.back().lastWeekCases), "45097156587"); // 21 x 2,147,483,647
    const CasesSince since = makeCasesSince(values, population);
    EXPECT_EQ(std::to_string(since.casesMar2020), all);
    EXPECT_EQ(all, "64424509410"); // 30 x 2,147,483,647
    // The first row is dated 2021-06-01, so no row falls before the limit and both counts are the
    // same.
    EXPECT_EQ(since.casesJun2021, since.casesMar2020);
    // A share is not scaled to 100,000 as a rate is, nor capped at 1: here it is about 21.5.
    EXPECT_EQ(*since.proportionMar2020, 64424509410.0 / 3e9);
}

// Without a population there is nothing to divide by: neither rates nor shares, only counts.
TEST(CasesSinceFigures, PopulationZeroGivesNeitherRatesNorShares)
{
    // A single row on the first of June counts towards both totals, hence 4 and 4.
    const auto values = makeDateCaseValues(records({{"2021-06-01", 4}}), 0);
    EXPECT_FALSE(values[0].lastWeekCaseRate);
    EXPECT_EQ(makeCasesSince(values, 0), (CasesSince{4, 4, std::nullopt, std::nullopt}));
}

} // namespace
