// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "series/ageheatmap.h"
#include "ages/ageoptions.h"

#include "stats/storefixture.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

using namespace tessaly;
using namespace tessaly::series;

namespace {

// A cell written as cases and rate, "-" for no rate, so that a failing table row reads easily.
std::string cellText(const AgeWeekCell &cell)
{
    return std::to_string(cell.cases) + "/" + (cell.rate ? std::to_string(*cell.rate) : "-");
}

struct Week {
    std::string weekEnding, firstDate;
    std::vector<std::string> cells; // cellText() of each band
    friend bool operator==(const Week &, const Week &) = default;
    friend std::ostream &operator<<(std::ostream &out, const Week &w)
    {
        out << w.weekEnding << " from " << w.firstDate << ":";
        for (const auto &c : w.cells)
            out << ' ' << c;
        return out;
    }
};

std::vector<Week> weeksOf(const AgeHeatMap &map)
{
    std::vector<Week> out;
    for (const auto &week : map.weeks) {
        Week w{week.weekEnding, week.firstDate, {}};
        for (const auto &cell : week.cells)
            w.cells.push_back(cellText(cell));
        out.push_back(w);
    }
    return out;
}

std::string cell(std::int64_t cases, std::optional<double> rate)
{
    return cellText({cases, rate});
}

// Three bands keep the table short; the map treats any band list alike.
const std::vector<std::string> kBands = {"00_04", "05_09", "90+"};
const stats::PopulationMap kPopulations = {{"00_04", 100000}, {"05_09", 50000}, {"90+", 20000}};

struct HeatMapCase {
    const char *name;
    std::vector<store::AreaAgeDateCases> rows;
    stats::PopulationMap populations;
    std::vector<Week> weeks;
};

class AgeHeatMapWeeks : public ::testing::TestWithParam<HeatMapCase> {};

TEST_P(AgeHeatMapWeeks, SumsBandsIntoWeeksEndingOnTheNewestDate)
{
    const auto &c = GetParam();
    const AgeHeatMap map = makeAgeHeatMap(c.rows, c.populations, kBands);
    EXPECT_EQ(map.ages, kBands);
    EXPECT_EQ(weeksOf(map), c.weeks);
}

store::AreaAgeDateCases row(const char *date, const char *age, std::int32_t cases)
{
    return {age, "E1", cases, date};
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AgeHeatMapWeeks,
    ::testing::Values(
        HeatMapCase{"NoRowsNoWeeks", {}, kPopulations, {}},
        // 2021-06-02 is a Wednesday: the weeks run Thursday to Wednesday, not by the calendar's
        // weeks. The row of 05-27 is the oldest day of week 0, that of 05-26 the newest of week 1.
        HeatMapCase{"NewestDateMidWeek",
                    {row("2021-06-02", "00_04", 10), row("2021-05-27", "00_04", 5), row("2021-05-26", "00_04", 7),
                     row("2021-05-20", "05_09", 1)},
                    kPopulations,
                    {{"2021-06-02", "2021-05-27", {cell(15, 15.0), cell(0, 0.0), cell(0, 0.0)}},
                     {"2021-05-26", "2021-05-20", {cell(7, 7.0), cell(1, 2.0), cell(0, 0.0)}}}},
        // Rows in any order; the oldest week holds one day only and starts on it.
        HeatMapCase{"PartialOldestWeek",
                    {row("2021-05-19", "90+", 2), row("2021-06-02", "90+", 1)},
                    kPopulations,
                    {{"2021-06-02", "2021-05-27", {cell(0, 0.0), cell(0, 0.0), cell(1, 5.0)}},
                     {"2021-05-26", "2021-05-20", {cell(0, 0.0), cell(0, 0.0), cell(0, 0.0)}},
                     {"2021-05-19", "2021-05-19", {cell(0, 0.0), cell(0, 0.0), cell(2, 10.0)}}}},
        // A week without any row in the middle of the history is a week of zeros, with rates.
        HeatMapCase{"GapsCountAsZero",
                    {row("2021-01-15", "00_04", 3), row("2021-01-01", "00_04", 4)},
                    kPopulations,
                    {{"2021-01-15", "2021-01-09", {cell(3, 3.0), cell(0, 0.0), cell(0, 0.0)}},
                     {"2021-01-08", "2021-01-02", {cell(0, 0.0), cell(0, 0.0), cell(0, 0.0)}},
                     {"2021-01-01", "2021-01-01", {cell(4, 4.0), cell(0, 0.0), cell(0, 0.0)}}}},
        // A band without a record, one with population 0 and one below 0 have counts but no rates.
        HeatMapCase{
            "BandsWithoutPositivePopulation",
            {row("2021-06-02", "00_04", 3), row("2021-06-01", "05_09", 4), row("2021-05-31", "90+", 5)},
            {{"05_09", 0}, {"90+", -100}},
            {{"2021-06-02", "2021-05-31", {cell(3, std::nullopt), cell(4, std::nullopt), cell(5, std::nullopt)}}}},
        // Weeks cross month, year and leap-day boundaries by the calendar.
        HeatMapCase{"CalendarBoundaries",
                    {row("2020-03-01", "00_04", 1), row("2020-02-23", "00_04", 2), row("2019-12-31", "00_04", 1)},
                    kPopulations,
                    {{"2020-03-01", "2020-02-24", {cell(1, 1.0), cell(0, 0.0), cell(0, 0.0)}},
                     {"2020-02-23", "2020-02-17", {cell(2, 2.0), cell(0, 0.0), cell(0, 0.0)}},
                     {"2020-02-16", "2020-02-10", {cell(0, 0.0), cell(0, 0.0), cell(0, 0.0)}},
                     {"2020-02-09", "2020-02-03", {cell(0, 0.0), cell(0, 0.0), cell(0, 0.0)}},
                     {"2020-02-02", "2020-01-27", {cell(0, 0.0), cell(0, 0.0), cell(0, 0.0)}},
                     {"2020-01-26", "2020-01-20", {cell(0, 0.0), cell(0, 0.0), cell(0, 0.0)}},
                     {"2020-01-19", "2020-01-13", {cell(0, 0.0), cell(0, 0.0), cell(0, 0.0)}},
                     {"2020-01-12", "2020-01-06", {cell(0, 0.0), cell(0, 0.0), cell(0, 0.0)}},
                     {"2020-01-05", "2019-12-31", {cell(1, 1.0), cell(0, 0.0), cell(0, 0.0)}}}},
        // Rows of a band outside the map, or without a calendar date, neither count nor stretch
        // the weeks.
        HeatMapCase{"RowsOutsideTheMapLeftOut",
                    {row("2021-06-02", "00_04", 1), row("2021-07-01", "10_14", 50), row("2021-02-30", "00_04", 50),
                     row("2021-6-1", "00_04", 50), row("", "00_04", 50), row("2021-05-01", "unassigned", 50)},
                    kPopulations,
                    {{"2021-06-02", "2021-06-02", {cell(1, 1.0), cell(0, 0.0), cell(0, 0.0)}}}},
        // Negative corrections stored by earlier versions count like any other; a sum beyond 32
        // bits is exact: a week of the largest count is 7 x 2,147,483,647.
        HeatMapCase{"SumsAreExactBeyond32Bits",
                    {row("2021-06-02", "00_04", 5), row("2021-06-01", "00_04", -2),
                     row("2021-06-02", "90+", 2147483647), row("2021-06-01", "90+", 1),
                     row("2021-05-31", "05_09", 2147483647), row("2021-05-30", "05_09", 2147483647),
                     row("2021-05-29", "05_09", 2147483647), row("2021-05-28", "05_09", 2147483647),
                     row("2021-05-27", "05_09", 2147483647), row("2021-05-26", "05_09", 2147483647),
                     row("2021-05-25", "05_09", 2147483647)},
                    kPopulations,
                    {{"2021-06-02",
                      "2021-05-27",
                      {cell(3, 3.0), cell(10737418235, 10737418235.0 * 100000.0 / 50000.0),
                       cell(2147483648, 2147483648.0 * 100000.0 / 20000.0)}},
                     {"2021-05-26",
                      "2021-05-25",
                      {cell(0, 0.0), cell(4294967294, 4294967294.0 * 100000.0 / 50000.0), cell(0, 0.0)}}}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(AgeHeatMapRates, RateIsCasesPerHundredThousandOfTheBand)
{
    // The product is taken before the division, as for the list's rates: 28 of 50,000 is 56.
    const auto map = makeAgeHeatMap({row("2021-06-02", "05_09", 28)}, kPopulations, kBands);
    ASSERT_EQ(map.weeks.size(), 1u);
    ASSERT_TRUE(map.weeks[0].cells[1].rate);
    EXPECT_EQ(*map.weeks[0].cells[1].rate, 56.0);
    // A weekly sum whose product with 100,000 leaves the 32-bit range.
    const auto big = makeAgeHeatMap({row("2021-06-02", "00_04", 30000)}, kPopulations, kBands);
    EXPECT_EQ(*big.weeks[0].cells[0].rate, 30000.0);
}

TEST(AgeHeatMapStore, ReadsOneAreaWithEveryBandAndItsOwnPopulations)
{
    test::StatsStore store;
    store.populations("E1", {{"00_04", 10000}, {"90+", 0}});
    store.populations("E2", {{"05_09", 10000}});
    store.cases("E1", "00_04", {1, 2, 3, 4, 5, 6, 7, 8}, "2021-06-02");
    store.cases("E1", "90+", {9}, "2021-05-30");
    // Another area's newer and older rows change nothing in E1's weeks.
    store.cases("E2", "05_09", {100}, "2021-07-01");
    store.cases("E2", "00_04", {100}, "2020-01-01");

    auto context = store.container()->newBackgroundContext();
    const auto map = context->run([&] { return readAgeHeatMap(*context, "E1", ages::ageBands()); });
    ASSERT_EQ(map.ages, ages::ageBands());
    ASSERT_EQ(map.weeks.size(), 2u);
    EXPECT_EQ(map.weeks[0].weekEnding, "2021-06-02");
    EXPECT_EQ(map.weeks[1].weekEnding, "2021-05-26");
    EXPECT_EQ(map.weeks[1].firstDate, "2021-05-26");
    for (std::size_t band = 0; band < map.ages.size(); ++band) {
        const auto &age = map.ages[band];
        SCOPED_TRACE(age);
        ASSERT_EQ(map.weeks[0].cells.size(), map.ages.size());
        if (age == "00_04") {
            EXPECT_EQ(map.weeks[0].cells[band], (AgeWeekCell{28, 280.0}));
            EXPECT_EQ(map.weeks[1].cells[band], (AgeWeekCell{8, 80.0}));
        } else if (age == "90+") {
            EXPECT_EQ(map.weeks[0].cells[band], (AgeWeekCell{9, std::nullopt}));
            EXPECT_EQ(map.weeks[1].cells[band], (AgeWeekCell{0, std::nullopt}));
        } else {
            // E2's population of 05_09 is not E1's.
            EXPECT_EQ(map.weeks[0].cells[band], (AgeWeekCell{0, std::nullopt}));
        }
    }

    const auto unknown = context->run([&] { return readAgeHeatMap(*context, "E9", ages::ageBands()); });
    EXPECT_EQ(unknown.ages, ages::ageBands());
    EXPECT_TRUE(unknown.weeks.empty());
}

} // namespace
