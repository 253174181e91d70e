// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "stats/arearates.h"

#include "store/connection.h"
#include "store/context.h"

#include <utility>

namespace tessaly::stats {

// Builds a table of all areas with their rates once, then answers searches from it without
// touching the store. The first function reads names and populations, rates the areas in place and
// pairs each with its newest date by index; the second copies out the matching areas in table
// order.
std::optional<AreaRates> computeAreaRates(store::Context &context, const std::vector<std::string> &ages,
                                          std::stop_token stop,
                                          const std::function<void(const std::vector<Area> &)> &namesRead)
{
    // Names, populations and case rows from one state of the store.
    const store::Context::ReadTransaction snapshot(context);
    std::vector<Area> areas = fetchAreas(context, std::string());
    if (stop.stop_requested())
        return std::nullopt;
    // Runs on this thread inside the snapshot's scope, so a slow callback keeps the read
    // transaction open longer.
    if (namesRead)
        namesRead(areas);
    std::vector<std::optional<std::string>> newestDates;
    // Without ages newestDates stays empty, and the index check in the loop below leaves the dates
    // absent.
    if (!ages.empty()) {
        auto dates = rateEachArea(context, areas, ages, stop);
        if (!dates)
            return std::nullopt;
        newestDates = std::move(*dates);
    }
    // Catches a stop that came during the last area's rating, or when no rating ran.
    if (stop.stop_requested())
        return std::nullopt;

    AreaRates rates;
    rates.ages = ages;
    rates.areas.reserve(areas.size());
    for (std::size_t i = 0; i < areas.size(); ++i) {
        RatedArea rated;
        // Both texts are folded before the area, which owns them, is moved away.
        rated.foldedName = store::foldCase(areas[i].name);
        rated.foldedCode = store::foldCase(areas[i].id);
        rated.area = std::move(areas[i]);
        if (i < newestDates.size())
            rated.newestDate = std::move(newestDates[i]);
        rates.areas.push_back(std::move(rated));
    }
    return rates;
}

RatedAreas filterAreaRates(const AreaRates &rates, const std::string &searchText)
{
    const std::u32string needle = store::foldCase(searchText);
    RatedAreas result;
    for (const auto &rated : rates.areas) {
        if (!needle.empty() && rated.foldedName.find(needle) == std::u32string::npos &&
            rated.foldedCode.find(needle) == std::u32string::npos)
            continue;
        result.areas.push_back(rated.area);
        // Dates are yyyy-MM-dd, so text order is time order.
        if (rated.newestDate && (!result.lastDate || *rated.newestDate > *result.lastDate))
            result.lastDate = rated.newestDate;
    }
    return result;
}

} // namespace tessaly::stats
