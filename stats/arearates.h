// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "stats/area.h"
#include "stats/search.h"

#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace tessaly::store {
class Context;
}

namespace tessaly::stats {

// One area of an AreaRates table: the area with its rates, and what a filter needs of it.
struct RatedArea {
    Area area;
    // The area's name with its letter case folded, as a name search compares it.
    std::u32string foldedName;
    // The area's code, folded the same way.
    std::u32string foldedCode;
    // The newest date among the rows the rates were computed from; absent without dated rows.
    std::optional<std::string> newestDate;
};

// The weekly rate, growth and rate trend of every area of the store for one selection of age
// bands, in the list's name order: what a list, a map or an export shows, computed once per state
// of the store and selection, then filtered and sorted in memory as often as needed.
struct AreaRates {
    std::vector<std::string> ages;
    std::vector<RatedArea> areas;
};

// Every area with a code, named and with its populations, and (for `ages` not empty) its rates,
// read from one state of the store in one pass. `namesRead`, when given, sees the areas before
// their rates are computed. Returns nothing when `stop` is requested before it is done. Throws
// store::StoreError when a fetch fails.
std::optional<AreaRates> computeAreaRates(store::Context &context, const std::vector<std::string> &ages,
                                          std::stop_token stop = {},
                                          const std::function<void(const std::vector<Area> &)> &namesRead = {});

// The areas of `rates` whose name or code contains `searchText` (letter case ignored, as the
// store's search ignores it; empty text: all), in name order, and the newest case date over them.
RatedAreas filterAreaRates(const AreaRates &rates, const std::string &searchText);

} // namespace tessaly::stats
