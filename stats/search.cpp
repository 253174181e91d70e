// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "stats/search.h"

#include "stats/weeklyrates.h"
#include "store/connection.h"
#include "store/context.h"
#include "store/newestcases.h"

#include <algorithm>
#include <span>
#include <unordered_map>

namespace tessaly::stats {

using store::AreaAgeDemographics;
using store::AreaCodeName;
using store::Predicate;
using store::Query;

// Loads areas from the store and fills in their weekly rates, growth and trend. Names are fetched
// first, in name order, and narrowed by the search text; their codes then select the population
// records, which are grouped by area and attached. Rating walks that list, reading a bounded
// number of newest case rows per area through one shared reader, and changes the areas in place.
// The dates it returns run parallel to the list, so callers must not reorder the areas before
// pairing the two.
std::vector<Area> fetchAreas(store::Context &context, const std::string &searchText)
{
    Query<AreaCodeName> namesQuery;
    namesQuery.order = {{&AreaCodeName::areaName, true}};
    auto names = context.fetch(namesQuery);
    // A few hundred areas: the name or the code is matched here, folded as the store folds it.
    if (!searchText.empty()) {
        const std::u32string needle = store::foldCase(searchText);
        const auto contains = [&](const std::string &text) {
            return store::foldCase(text).find(needle) != std::u32string::npos;
        };
        std::erase_if(names,
                      [&](const AreaCodeName &name) { return !contains(name.areaName) && !contains(name.areaCode); });
    }

    // Collected after the search filter, so that populations are fetched only for areas that will
    // be returned.
    std::vector<std::string> codes;
    codes.reserve(names.size());
    for (const auto &name : names)
        if (!name.areaCode.empty())
            codes.push_back(name.areaCode);

    Query<AreaAgeDemographics> populationQuery;
    populationQuery.where = Predicate<AreaAgeDemographics>::in(&AreaAgeDemographics::areaCode, codes);
    const auto populations = context.fetch(populationQuery);
    std::unordered_map<std::string, PopulationMap> populationsByArea;
    for (const auto &record : populations)
        populationsByArea[record.areaCode][record.age] = record.population;

    std::vector<Area> areas;
    // Exact, since this loop skips the same empty codes as the one that filled the list.
    areas.reserve(codes.size());
    for (const auto &name : names) {
        // An area without a code cannot be told apart from others in a list, nor have rates.
        if (name.areaCode.empty())
            continue;
        Area area;
        area.name = name.areaName;
        area.id = name.areaCode;
        // Looked up with find, so an area without population records keeps an empty map. Its
        // population for any band is then absent rather than 0.
        if (auto it = populationsByArea.find(name.areaCode); it != populationsByArea.end())
            area.populationsForAges = std::move(it->second);
        areas.push_back(std::move(area));
    }
    return areas;
}

// Matches the code exactly, without the case folding of the list search. Either kind of record is
// enough for a result: with populations but no name record, the area comes back with an empty
// name.
std::optional<Area> fetchArea(store::Context &context, const std::string &areaCode)
{
    Query<AreaCodeName> nameQuery;
    nameQuery.where = Predicate<AreaCodeName>::equals(&AreaCodeName::areaCode, areaCode);
    Query<AreaAgeDemographics> populationQuery;
    populationQuery.where = Predicate<AreaAgeDemographics>::equals(&AreaAgeDemographics::areaCode, areaCode);
    const auto names = context.fetch(nameQuery);
    const auto populations = context.fetch(populationQuery);
    if (names.empty() && populations.empty())
        return std::nullopt;
    Area area;
    area.id = areaCode;
    if (!names.empty())
        area.name = names.front().areaName;
    for (const auto &record : populations)
        area.populationsForAges[record.age] = record.population;
    return area;
}

// Stopping is checked before each area, so a stop can leave the first areas rated and the rest
// untouched; the caller gets no dates then and should drop the list.
std::optional<std::vector<std::optional<std::string>>> rateEachArea(store::Context &context, std::vector<Area> &areas,
                                                                    const std::vector<std::string> &ages,
                                                                    std::stop_token stop)
{
    std::vector<std::optional<std::string>> newestDates;
    newestDates.reserve(areas.size());
    // Newest first, and by age within a date; two weeks for the rate and growth, and the trend's
    // eight weeks of daily seven-day sums reach six days further back.
    const std::size_t rateRows = 14 * ages.size();
    // Limits count rows, one per band and day: with three bands, two weeks are 14 * 3 = 42 rows,
    // and a 56-day trend needs (56 + 6) * 3 = 186.
    const std::size_t limit = std::max(rateRows, (trendDays + 6) * ages.size());
    store::NewestCaseReader reader(context, ages);
    store::NewestCaseReader::Rows rows;
    for (auto &area : areas) {
        if (stop.stop_requested())
            return std::nullopt;
        reader.read(area.id, limit, rows);
        newestDates.push_back(std::move(rows.newestDate));
        // Only a view into the shared rows, so it must not outlive this pass of the loop.
        const std::span<const std::int32_t> cases(rows.cases);
        // The minimum is needed because asking a span for more elements than it has is undefined:
        // with three bands and 30 rows, all 30 are passed, not 42.
        area = withWeeklyRates(std::move(area), cases.first(std::min(cases.size(), rateRows)), ages);
        area.rateTrend = rateTrend(cases, ages.size(), area.population(ages));
    }
    return newestDates;
}

// Takes the list by value, so the rates are written to this function's own copy and a stop leaves
// nothing half done for the caller.
std::optional<RatedAreas> computeRates(store::Context &context, std::vector<Area> areas,
                                       const std::vector<std::string> &ages, std::stop_token stop)
{
    const auto newestDates = rateEachArea(context, areas, ages, stop);
    if (!newestDates)
        return std::nullopt;
    RatedAreas result;
    result.areas = std::move(areas);
    // The list's date is the newest over every area, whatever the list's order; dates are
    // yyyy-MM-dd, so text order is time order.
    for (const auto &date : *newestDates)
        if (date && (!result.lastDate || *date > *result.lastDate))
            result.lastDate = date;
    return result;
}

// Areas without a growth are left out, so positions in the result need not match those in the
// list. An infinite growth is kept as a value.
std::vector<double> growthValues(const std::vector<Area> &areas)
{
    std::vector<double> values;
    values.reserve(areas.size());
    for (const auto &area : areas)
        if (area.lastWeekCaseGrowth)
            values.push_back(*area.lastWeekCaseGrowth);
    return values;
}

} // namespace tessaly::stats
