// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "stats/area.h"

#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace tessaly::store {
class Context;
}

namespace tessaly::stats {

// The areas whose name or code contains `searchText` (letter case ignored, accents not; every
// character literal), in name order, each with its populations per age band and no rates. Empty text: all.
// Throws store::StoreError when a fetch fails.
std::vector<Area> fetchAreas(store::Context &context, const std::string &searchText);

// The area with the code `areaCode`: its name and populations per age band as stored, no rates.
// Absent when the store holds neither a name nor a population for the code. Throws
// store::StoreError when a fetch fails.
std::optional<Area> fetchArea(store::Context &context, const std::string &areaCode);

struct RatedAreas {
    std::vector<Area> areas;
    // The newest case date over all areas of the list; absent when none of them has a dated
    // case row for the ages.
    std::optional<std::string> lastDate;
};

// Rates, growth and rate trend of every area for `ages` (at least one), reading at most 62 rows
// per band per area, however long the stored history. Returns nothing when `stop` is requested
// before it is done. Throws store::StoreError when a fetch fails.
std::optional<RatedAreas> computeRates(store::Context &context, std::vector<Area> areas,
                                       const std::vector<std::string> &ages, std::stop_token stop = {});

// Gives each of `areas` its rate, growth and rate trend for `ages` (at least one), as
// computeRates() does, and returns the newest date among each area's rows read (absent without a
// dated row), in the order of `areas`. Returns nothing when `stop` is requested before it is done.
std::optional<std::vector<std::optional<std::string>>> rateEachArea(store::Context &context, std::vector<Area> &areas,
                                                                    const std::vector<std::string> &ages,
                                                                    std::stop_token stop = {});

// The growth values of `areas` that have one, in list order.
std::vector<double> growthValues(const std::vector<Area> &areas);

} // namespace tessaly::stats
