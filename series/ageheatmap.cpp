// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "series/ageheatmap.h"

#include "series/seriesread.h"
#include "stats/weeklyrates.h"
#include "store/context.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>

namespace tessaly::series {

namespace {

using Day = std::chrono::sys_days;

// The whole text must be a number that fits an int: "07" gives 7, while "7x" and an empty text
// give nothing. A minus sign is accepted, so callers check the range.
std::optional<int> number(std::string_view text)
{
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// The day of a yyyy-MM-dd text; absent for any other text or a day the calendar does not have.
std::optional<Day> dayOf(std::string_view text)
{
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return std::nullopt;
    const auto year = number(text.substr(0, 4));
    const auto month = number(text.substr(5, 2));
    const auto day = number(text.substr(8, 2));
    // Checked before the casts to unsigned below, which would turn a negative number into a large
    // one.
    if (!year || !month || !day || *month < 1 || *day < 1)
        return std::nullopt;
    const std::chrono::year_month_day date{std::chrono::year(*year), std::chrono::month(unsigned(*month)),
                                           std::chrono::day(unsigned(*day))};
    if (!date.ok())
        return std::nullopt;
    return Day(date);
}

std::string dateText(Day day)
{
    const std::chrono::year_month_day date(day);
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02u", int(date.year()), unsigned(date.month()),
                  unsigned(date.day()));
    return buffer;
}

} // namespace

// Groups the rows into seven-day weeks counted back from the newest day, newest week first. Rows
// may come in any order, and several for the same age and day add up. Without a usable row the map
// has its ages but no weeks.
AgeHeatMap makeAgeHeatMap(const std::vector<store::AreaAgeDateCases> &rows, const stats::PopulationMap &populations,
                          const std::vector<std::string> &ages)
{
    AgeHeatMap map;
    map.ages = ages;

    struct Dated {
        Day day;
        std::size_t band;
        std::int32_t cases;
    };
    std::vector<Dated> dated;
    dated.reserve(rows.size());
    for (const auto &row : rows) {
        // The position in `ages` becomes the column of the band in each week. Rows of other ages
        // or with an unreadable date are left out.
        const auto band = std::find(ages.begin(), ages.end(), row.age);
        const auto day = dayOf(row.date);
        if (band == ages.end() || !day)
            continue;
        dated.push_back({*day, std::size_t(band - ages.begin()), row.cases});
    }
    if (dated.empty())
        return map;

    // Needs at least one element, as both iterators are dereferenced; the return above sees to
    // that.
    const auto [oldest, newest] =
        std::minmax_element(dated.begin(), dated.end(), [](const Dated &a, const Dated &b) { return a.day < b.day; });
    const Day newestDay = newest->day;
    const Day oldestDay = oldest->day;
    // From 2021-02-28 to 2021-03-10 is 10 days, and 10 / 7 + 1 gives 2 weeks. Week 0 ends on 10
    // March and week 1 on 3 March.
    const auto weekCount = std::size_t((newestDay - oldestDay).count() / 7 + 1);

    // Sums of one band in one week, week-major: sums[week * bands + band].
    std::vector<std::int64_t> sums(weekCount * ages.size(), 0);
    for (const auto &row : dated) {
        // Days 0 to 6 before the newest fall in week 0, day 7 starts week 1. The oldest day gives
        // weekCount - 1, so the index stays inside `sums`.
        const auto week = std::size_t((newestDay - row.day).count() / 7);
        sums[week * ages.size() + row.band] += row.cases;
    }

    std::vector<std::optional<std::int32_t>> bandPopulations;
    bandPopulations.reserve(ages.size());
    for (const auto &age : ages) {
        const auto it = populations.find(age);
        // An unknown population stays absent rather than becoming 0, and caseRate() receives it
        // that way.
        bandPopulations.push_back(it == populations.end() ? std::nullopt : std::optional(it->second));
    }

    map.weeks.reserve(weekCount);
    for (std::size_t week = 0; week < weekCount; ++week) {
        const Day ending = newestDay - std::chrono::days(7 * week);
        AgeWeek out;
        out.weekEnding = dateText(ending);
        // The oldest week may be shorter than seven days: in the example above week 1 would begin
        // on 25 February but is cut to 28 February, the first day with data.
        out.firstDate = dateText(std::max(ending - std::chrono::days(6), oldestDay));
        out.cells.reserve(ages.size());
        for (std::size_t band = 0; band < ages.size(); ++band) {
            const std::int64_t cases = sums[week * ages.size() + band];
            // A band without rows in a week still gets a cell, with 0 cases, so the cells line up
            // with map.ages.
            out.cells.push_back({cases, stats::caseRate(cases, bandPopulations[band])});
        }
        map.weeks.push_back(std::move(out));
    }
    return map;
}

AgeHeatMap readAgeHeatMap(store::Context &context, const std::string &areaCode, const std::vector<std::string> &ages)
{
    // Opened before the first fetch and held until the return, so both fetches run within it.
    store::Context::ReadTransaction snapshot(context);
    using store::AreaAgeDateCases;
    using store::AreaAgeDemographics;
    using CasesWhere = store::Predicate<AreaAgeDateCases>;
    store::Query<AreaAgeDateCases> casesQuery;
    casesQuery.where =
        CasesWhere::equals(&AreaAgeDateCases::areaCode, areaCode) && CasesWhere::in(&AreaAgeDateCases::age, ages);
    // No order is asked for, because makeAgeHeatMap() finds the oldest and newest day itself.
    const auto rows = context.fetch(casesQuery);

    store::Query<AreaAgeDemographics> populationQuery;
    populationQuery.where = store::Predicate<AreaAgeDemographics>::equals(&AreaAgeDemographics::areaCode, areaCode);
    stats::PopulationMap populations;
    // Takes every age of the area; those outside `ages` are never looked up. If an age occurs
    // twice, the last record counts.
    for (const auto &record : context.fetch(populationQuery))
        populations[record.age] = record.population;
    return makeAgeHeatMap(rows, populations, ages);
}

} // namespace tessaly::series
