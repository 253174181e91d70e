// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "stats/search.h"
#include "stats/weeklyrates.h"
#include "storefixture.h"

#include <gtest/gtest.h>

#include <algorithm>

using tessaly::stats::Area;
using tessaly::test::StatsStore;

namespace {

using tessaly::test::namesOf;

std::vector<Area> search(StatsStore &store, const std::string &text)
{
    auto context = store.container()->newBackgroundContext();
    return context->run([&] { return tessaly::stats::fetchAreas(*context, text); });
}

tessaly::stats::RatedAreas rates(StatsStore &store, std::vector<Area> areas, const std::vector<std::string> &ages)
{
    auto context = store.container()->newBackgroundContext();
    auto rated = context->run([&] { return tessaly::stats::computeRates(*context, std::move(areas), ages); });
    EXPECT_TRUE(rated);
    return rated ? *rated : tessaly::stats::RatedAreas{};
}

const Area &byId(const std::vector<Area> &areas, const std::string &id)
{
    auto it = std::find_if(areas.begin(), areas.end(), [&](const Area &a) { return a.id == id; });
    if (it == areas.end())
        throw std::runtime_error("no area " + id);
    return *it;
}

} // namespace

TEST(FetchAreas, SearchTextMatchesNamesLiterallyIgnoringCaseOnly)
{
    StatsStore store;
    const std::vector<std::string> names = {
        "Hull",    "Kingston upon Hull", "East Hull Central", "Solihull", "Hüllhorst",        "100% Town",
        "10 Town", "Under_score",        "Underscore",        "O'Hara",   "Quote \"Q\" Town", "Ashford",
    };
    for (size_t i = 0; i < names.size(); ++i)
        store.name("E" + std::to_string(100 + i), names[i]);

    struct Case {
        const char *text;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"HULL", {"East Hull Central", "Hull", "Kingston upon Hull", "Solihull"}},
        {"hULl", {"East Hull Central", "Hull", "Kingston upon Hull", "Solihull"}},
        {"HÜLL", {"Hüllhorst"}},
        {"%", {"100% Town"}},
        {"0%", {"100% Town"}},
        {"_", {"Under_score"}},
        {"r_s", {"Under_score"}},
        {"'", {"O'Hara"}},
        {"\"Q\"", {"Quote \"Q\" Town"}},
        {"nowhere", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(namesOf(search(store, c.text)), c.expected) << c.text;

    std::vector<std::string> all = names;
    std::sort(all.begin(), all.end());
    EXPECT_EQ(namesOf(search(store, "")), all) << "empty text lists every area in name order";
}

// An area's code finds it as well as its name: the code is what tessaly-export --area takes.
TEST(FetchAreas, SearchTextMatchesCodesToo)
{
    StatsStore store;
    store.name("E06000010", "Kingston upon Hull, City of");
    store.name("E07000146", "King's Lynn and West Norfolk");
    store.name("E08000026", "Coventry");
    store.name("E06000026", "Plymouth");
    struct Case {
        const char *text;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"E07000146", {"King's Lynn and West Norfolk"}},
        // Letter case is ignored in codes as in names.
        {"e06", {"Kingston upon Hull, City of", "Plymouth"}},
        {"000026", {"Coventry", "Plymouth"}},
        {"King", {"King's Lynn and West Norfolk", "Kingston upon Hull, City of"}},
        {"E0", {"Coventry", "King's Lynn and West Norfolk", "Kingston upon Hull, City of", "Plymouth"}},
        {"E09", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(namesOf(search(store, c.text)), c.expected) << c.text;
}

TEST(FetchAreas, AttachesEachAreasPopulations)
{
    StatsStore store;
    store.name("E1", "Avon");
    store.name("E2", "Bath");
    store.name("E3", "Cheddar");
    store.populations("E1", {{"10_14", 500}, {"90+", 7}});
    store.populations("E2", {{"10_14", 800}});
    store.populations("E9", {{"10_14", 900}}); // no name: never listed

    const auto areas = search(store, "");
    ASSERT_EQ(areas.size(), 3u);
    EXPECT_EQ(areas[0].id, "E1");
    EXPECT_EQ(areas[0].populationsForAges, (tessaly::stats::PopulationMap{{"10_14", 500}, {"90+", 7}}));
    EXPECT_EQ(areas[1].populationsForAges, (tessaly::stats::PopulationMap{{"10_14", 800}}));
    EXPECT_TRUE(areas[2].populationsForAges.empty());
    for (const auto &area : areas) {
        EXPECT_FALSE(area.lastWeekCaseRate);
        EXPECT_FALSE(area.lastWeekCaseGrowth);
    }
}

TEST(ComputeRates, ReadsTwoWeeksOfRowsPerBandNewestFirst)
{
    StatsStore store;
    store.name("E1", "Avon");
    store.populations("E1", {{"05_09", 100000}, {"10_14", 150000}});
    // Days 1-7 hold 2 and 3 cases, days 8-14 hold 1 and 1; days 15 on hold huge counts that would
    // change both weeks if the fetch read past two weeks per band.
    std::vector<std::int32_t> young(40, 100000), older(40, 100000);
    std::fill_n(young.begin(), 7, 2);
    std::fill_n(young.begin() + 7, 7, 1);
    std::fill_n(older.begin(), 7, 3);
    std::fill_n(older.begin() + 7, 7, 1);
    store.cases("E1", "05_09", young);
    store.cases("E1", "10_14", older);
    store.cases("E1", "50_54", std::vector<std::int32_t>(40, 7777)); // a band not selected

    const auto rated = rates(store, search(store, ""), {"05_09", "10_14"});
    ASSERT_EQ(rated.areas.size(), 1u);
    // This week 35 cases, the week before 14: a rise of 150 %, 14 per 100,000 of 250,000 people.
    EXPECT_EQ(rated.areas[0].lastWeekCaseRate, 35 * 100000.0 / 250000.0);
    EXPECT_EQ(rated.areas[0].lastWeekCaseGrowth, 1.5);
    EXPECT_EQ(rated.lastDate, "2021-11-30");
}

TEST(ComputeRates, GivesEachAreaItsRateOverTheLastEightWeeks)
{
    StatsStore store;
    store.name("E1", "Avon");
    store.populations("E1", {{"05_09", 100000}, {"10_14", 150000}});
    // One case a day in the younger band, two in the older, for 80 days; the oldest 10 days hold
    // huge counts that would show in the trend if its windows reached past 62 days.
    std::vector<std::int32_t> young(80, 1), older(80, 2);
    std::fill(young.begin() + 70, young.end(), 100000);
    std::fill(older.begin() + 70, older.end(), 100000);
    young[0] = 8; // the newest day
    store.cases("E1", "05_09", young);
    store.cases("E1", "10_14", older);

    const auto rated = rates(store, search(store, ""), {"05_09", "10_14"});
    const auto &trend = rated.areas[0].rateTrend;
    ASSERT_EQ(trend.size(), 56u);
    EXPECT_EQ(trend.back(), float(*rated.areas[0].lastWeekCaseRate)) << "the newest day is the weekly rate";
    EXPECT_EQ(trend.back(), float(28 * 100000.0 / 250000.0));
    for (std::size_t day = 0; day + 1 < trend.size(); ++day)
        EXPECT_EQ(trend[day], float(21 * 100000.0 / 250000.0)) << "day " << day;

    // Without a population, no trend; with one band of two, that band's trend.
    EXPECT_TRUE(rates(store, search(store, ""), {"50_54"}).areas[0].rateTrend.empty());
    EXPECT_EQ(rates(store, search(store, ""), {"10_14"}).areas[0].rateTrend.front(), float(14 * 100000.0 / 150000.0));
}

TEST(ComputeRates, MissingRowsShiftTheWindowsBack)
{
    StatsStore store;
    store.name("E1", "Avon");
    store.populations("E1", {{"10_14", 1000}});
    // Ten rows only: this week rows 1-7, the previous week rows 4-10.
    store.cases("E1", "10_14", {1, 2, 4, 8, 16, 32, 64, 128, 256, 512});
    const auto rated = rates(store, search(store, ""), {"10_14"});
    const double thisWeek = 127, previousWeek = 8 + 16 + 32 + 64 + 128 + 256 + 512;
    EXPECT_EQ(rated.areas[0].lastWeekCaseGrowth, (thisWeek - previousWeek) / previousWeek);
    EXPECT_EQ(rated.areas[0].lastWeekCaseRate, thisWeek * 100000 / 1000);
}

TEST(ComputeRates, AreasWithoutRowsOrPopulationKeepWhatCanBeComputed)
{
    StatsStore store;
    store.name("E1", "Avon");    // rows and population
    store.name("E2", "Bath");    // rows, no population record for the band
    store.name("E3", "Cheddar"); // rows, population 0
    store.name("E4", "Zennor");  // population, no rows: last in the list
    store.populations("E1", {{"10_14", 250000}});
    store.populations("E2", {{"05_09", 1000}});
    store.populations("E3", {{"10_14", 0}});
    store.populations("E4", {{"10_14", 5000}});
    const std::vector<std::int32_t> rows = {10, 10, 10, 5, 5, 5, 5, 0, 0, 0, 0, 0, 0, 0};
    store.cases("E1", "10_14", rows, "2021-11-30");
    store.cases("E2", "10_14", rows, "2021-11-29");
    store.cases("E3", "10_14", rows, "2021-11-28");
    store.cases("E4", "05_09", rows, "2021-12-25"); // a band that is not selected

    const auto rated = rates(store, search(store, ""), {"10_14"});
    ASSERT_EQ(rated.areas.size(), 4u);
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(byId(rated.areas, "E1").lastWeekCaseRate, 20.0);
    EXPECT_EQ(byId(rated.areas, "E1").lastWeekCaseGrowth, inf);
    EXPECT_FALSE(byId(rated.areas, "E2").lastWeekCaseRate);
    EXPECT_EQ(byId(rated.areas, "E2").lastWeekCaseGrowth, inf);
    EXPECT_FALSE(byId(rated.areas, "E3").lastWeekCaseRate);
    EXPECT_EQ(byId(rated.areas, "E3").lastWeekCaseGrowth, inf);
    EXPECT_FALSE(byId(rated.areas, "E4").lastWeekCaseRate);
    EXPECT_FALSE(byId(rated.areas, "E4").lastWeekCaseGrowth);
    EXPECT_EQ(rated.lastDate, "2021-11-30") << "the newest over all areas, rows of unselected bands aside";
    EXPECT_EQ(tessaly::stats::growthValues(rated.areas).size(), 3u);
}

// Counts of the largest size a row may hold, in two bands, and a population over 32 bits: the
// weekly sums, the rate and the growth are exact, and the area keeps its place in the statistics.
TEST(ComputeRates, TheLargestCountsGiveExactWeeks)
{
    constexpr std::int32_t largest = 2147483647;
    StatsStore store;
    store.name("E1", "Avon");
    store.name("E2", "Bath");
    store.populations("E1", {{"05_09", largest}, {"10_14", 1000}});
    store.populations("E2", {{"05_09", 1000}, {"10_14", 1000}});
    std::vector<std::int32_t> young(14, largest);
    young[0] = largest - 1; // the newest day: this week is one case short of the week before
    store.cases("E1", "05_09", young);
    store.cases("E1", "10_14", std::vector<std::int32_t>(14, largest));
    store.cases("E2", "05_09", std::vector<std::int32_t>(14, 1));
    store.cases("E2", "10_14", std::vector<std::int32_t>(14, 1));

    const auto rated = rates(store, search(store, ""), {"05_09", "10_14"});
    ASSERT_EQ(rated.areas.size(), 2u);
    // 14 x 2,147,483,647 = 30,064,771,058 the week before, one less this week; 2,147,484,647 people.
    EXPECT_EQ(byId(rated.areas, "E1").lastWeekCaseRate, 30064771057.0 * 100000.0 / 2147484647.0);
    EXPECT_EQ(byId(rated.areas, "E1").lastWeekCaseGrowth, -1.0 / 30064771058.0);
    EXPECT_EQ(byId(rated.areas, "E2").lastWeekCaseGrowth, 0.0);
    EXPECT_EQ(tessaly::stats::growthValues(rated.areas).size(), 2u);
}

TEST(ComputeRates, LastDateIsTheNewestOverAllListedAreas)
{
    struct Case {
        const char *name;
        std::vector<tessaly::store::AreaAgeDateCases> lastAreaRows; // rows of "Zennor", last in the list
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"last area stopped reporting earlier",
         {{"10_14", "E2", 3, "2021-11-20"}, {"10_14", "E2", 4, "2021-11-21"}},
         "2021-11-30"},
        {"last area without rows", {}, "2021-11-30"},
        {"last area's newest row without a date", {{"10_14", "E2", 3, ""}}, "2021-11-30"},
        {"last area newer than the first", {{"10_14", "E2", 3, "2021-12-01"}}, "2021-12-01"},
        {"no area with a dated row", {{"10_14", "E1", 3, ""}}, std::nullopt},
    };
    for (const auto &c : cases) {
        StatsStore store;
        store.name("E1", "Avon");
        store.name("E2", "Zennor");
        if (c.expected) // the last case leaves "Avon" with its undated row only
            store.cases("E1", "10_14", {1, 2, 3}, "2021-11-30");
        store.write(c.lastAreaRows);
        EXPECT_EQ(rates(store, search(store, ""), {"10_14"}).lastDate, c.expected) << c.name;
    }
}

TEST(ComputeRates, StopsWhenAsked)
{
    StatsStore store;
    store.name("E1", "Avon");
    std::stop_source stop;
    stop.request_stop();
    auto context = store.container()->newBackgroundContext();
    auto areas = search(store, "");
    EXPECT_FALSE(
        context->run([&] { return tessaly::stats::computeRates(*context, areas, {"10_14"}, stop.get_token()); }));
}
