// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "stats/weekhistory.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <random>

using tessaly::stats::WeekFigure;
using tessaly::stats::WeekHistory;

namespace {

// Dates by the standard library's calendar, apart from the code under test.
std::string dateText(std::chrono::sys_days day)
{
    const std::chrono::year_month_day ymd(day);
    char text[16];
    // The zero padding matters: the oracle looks dates up by their exact text, so "2021-3-14"
    // would not match "2021-03-14".
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", int(ymd.year()), unsigned(ymd.month()), unsigned(ymd.day()));
    return text;
}

std::chrono::sys_days day(int y, unsigned m, unsigned d)
{
    // Converting to sys_days gives a plain count of days, so that adding or subtracting days
    // crosses months and years correctly.
    return std::chrono::sys_days(std::chrono::year(y) / std::chrono::month(m) / std::chrono::day(d));
}

struct Row {
    std::string code;
    std::string date;
    std::int32_t cases;
};

// The week's figure straight from the rows, as the export is defined: sum the rows whose date is
// one of the seven, compare with the seven before.
WeekFigure oracle(const std::vector<Row> &rows, const std::string &code, std::optional<std::int64_t> population,
                  std::chrono::sys_days end)
{
    // For a week ending 2021-03-14, the dates 03-08 to 03-14 map to 0 and 03-01 to 03-07 map to 1.
    // Any other date is absent and its row is skipped.
    std::map<std::string, int> weekOfDate; // 0: this week, 1: the week before
    for (int i = 0; i < 14; ++i)
        weekOfDate[dateText(end - std::chrono::days(i))] = i < 7 ? 0 : 1;
    std::int64_t sums[2] = {0, 0};
    // Kept apart from the sum, because a week with a row of 0 cases is known to be zero while a
    // week without rows is unknown.
    bool hasRow = false;
    for (const Row &row : rows) {
        const auto it = weekOfDate.find(row.date);
        if (row.code != code || it == weekOfDate.end())
            continue;
        sums[it->second] += row.cases;
        // A row of the week before adds to its sum but does not make this week known.
        hasRow = hasRow || it->second == 0;
    }
    WeekFigure figure;
    // Cases, rate and growth all stay empty here, even if the week before had cases.
    if (!hasRow)
        return figure;
    figure.cases = sums[0];
    if (population && *population > 0)
        figure.rate = double(sums[0]) / double(*population) * 1e5;
    // For example, 30 after 20 gives (30 - 20) / 20 = 0.5. Without cases in the week before there
    // is nothing to divide by, so any cases now count as infinite growth and none as 0.
    if (sums[1] > 0)
        figure.growth = double(sums[0] - sums[1]) / double(sums[1]);
    else
        figure.growth = sums[0] > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    return figure;
}

// A failed ASSERT leaves only this function, not the test that called it. It keeps the optionals
// below from being dereferenced when just one side has a value, and the caller goes on to its next
// comparison.
void expectSame(const WeekFigure &actual, const WeekFigure &expected, const std::string &where)
{
    EXPECT_EQ(actual.cases, expected.cases) << where;
    ASSERT_EQ(actual.rate.has_value(), expected.rate.has_value()) << where;
    if (expected.rate) {
        // The tolerance grows with the rate above 1, so that large rates are not failed for
        // rounding in their last digits.
        EXPECT_NEAR(*actual.rate, *expected.rate, 1e-9 * std::max(1.0, *expected.rate)) << where;
    }
    ASSERT_EQ(actual.growth.has_value(), expected.growth.has_value()) << where;
    if (expected.growth) {
        // Infinity needs an exact comparison, as the difference of two infinities is not a number
        // and no tolerance can be applied to it.
        if (std::isinf(*expected.growth)) {
            EXPECT_EQ(*actual.growth, *expected.growth) << where;
        } else {
            EXPECT_NEAR(*actual.growth, *expected.growth, 1e-12) << where;
        }
    }
}

} // namespace

TEST(WeekHistory, EveryWeekOfARandomHistoryMatchesTheRowsSummedDirectly)
{
    const std::vector<WeekHistory::AreaInput> areas = {
        {"E06000001", 92000, "Hartlepool"},           // rows on most days
        {"E06000002", std::nullopt, "Middlesbrough"}, // a band without population: cases and growth, no rate
        {"E06000003", 0, "Redcar"},                   // population 0: no rate either
        {"E06000004", 5000, "Stockton"},              // rows only now and then: weeks without any
        {"E06000005", 180000, "Darlington"},
    };
    // One chance per area, in the order of areas, drawn for each band and day. At 0.15 a week of
    // 14 draws stays empty about one time in ten (0.85 to the power 14), which brings up the
    // unknown weeks.
    const double rowChance[] = {0.95, 0.9, 0.9, 0.15, 0.7};
    // The fixed seed gives the same rows on each run with the same standard library, so a failure
    // can be repeated.
    std::mt19937 random(20211);
    std::vector<Row> rows;
    const auto first = day(2020, 12, 27); // the history crosses a year's end
    // 75 days run to 2021-03-11 and make ten whole weeks and five days over. The oldest week
    // therefore has only part of a week before it to compare with.
    const int days = 75;
    for (std::size_t a = 0; a < areas.size(); ++a) {
        for (int d = 0; d < days; ++d) {
            // Two bands a day, as the store holds them; both count.
            for (int band = 0; band < 2; ++band) {
                if (std::uniform_real_distribution<>(0, 1)(random) < rowChance[a])
                    rows.push_back({areas[a].code, dateText(first + std::chrono::days(d)),
                                    std::int32_t(std::uniform_int_distribution<>(0, 40)(random))});
            }
        }
    }
    rows.push_back({"E99999999", dateText(first + std::chrono::days(3)), 1000}); // no such area: ignored

    // Newest first, as a store read by date descending hands them over.
    WeekHistory history(areas);
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        history.add(it->code, it->date, it->cases);

    const auto last = first + std::chrono::days(days - 1);
    // This relies on some known area having a row on the last day; the row of the unknown area
    // lies near the start and cannot supply it.
    ASSERT_EQ(history.newestDate(), dateText(last));
    const std::vector<std::string> endings = history.weekEndings(dateText(last));
    // 75 / 7 = 10 in whole numbers: the five oldest days do not make a week ending of their own.
    ASSERT_EQ(endings.size(), std::size_t(days / 7));
    EXPECT_EQ(endings.back(), dateText(last));
    EXPECT_EQ(endings.front(), dateText(last - std::chrono::days(7 * (days / 7 - 1))));

    for (std::size_t w = 0; w < endings.size(); ++w) {
        // Endings run oldest first, so index 0 lies 7 x 9 = 63 days before the last day and index
        // 9 is the last day itself.
        const auto end = last - std::chrono::days(7 * (endings.size() - 1 - w));
        ASSERT_EQ(endings[w], dateText(end));
        const std::vector<WeekFigure> figures = history.figures(endings[w]);
        ASSERT_EQ(figures.size(), areas.size());
        std::int64_t englandCases = 0;
        std::int64_t englandPrevious = 0;
        std::int64_t englandPopulation = 0;
        for (std::size_t a = 0; a < areas.size(); ++a) {
            const WeekFigure expected = oracle(rows, areas[a].code, areas[a].population, end);
            expectSame(figures[a], expected, endings[w] + " " + areas[a].code);
            // A rate exists only where the cases are known and the population is above 0, so both
            // optionals hold a value in this block. Areas without a rate are left out of all three
            // sums, so that cases and people cover the same areas.
            if (expected.rate) {
                englandCases += *expected.cases;
                englandPopulation += *areas[a].population;
                // Running the oracle for an end seven days earlier gives the previous week's
                // cases. A week without rows adds 0.
                englandPrevious +=
                    oracle(rows, areas[a].code, areas[a].population, end - std::chrono::days(7)).cases.value_or(0);
            }
        }
        WeekFigure england;
        // If no area had a rate in a week, England's figure would stay empty rather than become
        // zero.
        if (englandPopulation > 0) {
            england.cases = englandCases;
            // The rate comes from the summed cases and people. A mean of the areas' rates would
            // give small areas too much weight.
            england.rate = double(englandCases) / double(englandPopulation) * 1e5;
            england.growth = englandPrevious > 0 ? double(englandCases - englandPrevious) / double(englandPrevious)
                                                 : (englandCases > 0 ? std::numeric_limits<double>::infinity() : 0.0);
        }
        expectSame(history.england(endings[w]), england, endings[w] + " England");
    }
}

TEST(WeekHistory, WeeksAtTheEdgesOfWhatIsKnown)
{
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char *name;
        std::vector<Row> rows;
        // With 50,000 people each case adds 2 to the rate, so 5 cases give 10.0. In the row about
        // first and last days, 1 + 2 = 3 cases follow 2 on 2021-03-07, which gives a rate of 6.0
        // and a growth of 0.5.
        WeekFigure expected; // for the week ending 2021-03-14, population 50,000
    } cases[] = {
        {"rows only in the week before: nothing known this week", {{"A", "2021-03-07", 9}}, {}},
        {"a first week with cases grows without bound", {{"A", "2021-03-08", 5}}, {5, 10.0, inf}},
        {"a first week of zeros neither grows nor falls", {{"A", "2021-03-14", 0}}, {0, 0.0, 0.0}},
        {"a fall to no cases", {{"A", "2021-03-14", 0}, {"A", "2021-03-01", 4}}, {0, 0.0, -1.0}},
        {"the week's first and last days count, the day after does not",
         {{"A", "2021-03-08", 1}, {"A", "2021-03-14", 2}, {"A", "2021-03-15", 100}, {"A", "2021-03-07", 2}},
         {3, 6.0, 0.5}},
        {"a row with a date that is not one is ignored",
         {{"A", "2021-3-14", 7}, {"A", "2021-03-09", 1}},
         {1, 2.0, inf}},
    };
    for (const auto &c : cases) {
        // A fresh history for each case, since rows added for one would count in the next.
        WeekHistory history({{"A", 50000, "Avon"}});
        for (const Row &row : c.rows)
            history.add(row.code, row.date, row.cases);
        // The week asked for need not end on the newest date: one case has nothing after 03-07 and
        // another has a row on 03-15.
        const auto figures = history.figures("2021-03-14");
        ASSERT_EQ(figures.size(), 1u);
        expectSame(figures[0], c.expected, c.name);
    }

    WeekHistory shortHistory({{"A", 1, "Avon"}});
    EXPECT_TRUE(shortHistory.weekEndings("2021-03-14").empty()) << "no rows, no weeks";
    shortHistory.add("A", "2021-03-10", 1);
    // The span decides, not the number of rows: 03-10 to 03-14 covers five days although only two
    // of them have a row.
    shortHistory.add("A", "2021-03-14", 1);
    EXPECT_TRUE(shortHistory.weekEndings("2021-03-14").empty()) << "five days are not a whole week";
    // The oldest row now lies on the first day of the week ending 03-14. Three rows over seven
    // days are enough, and an older row may be added after a newer one.
    shortHistory.add("A", "2021-03-08", 1);
    EXPECT_EQ(shortHistory.weekEndings("2021-03-14"), std::vector<std::string>{"2021-03-14"});
    // The history holds a whole week by now, so the empty answer comes from the text alone.
    EXPECT_TRUE(shortHistory.weekEndings("not a date").empty());
}
