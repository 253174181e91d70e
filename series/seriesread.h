// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "series/dateseries.h"
#include "stats/area.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tessaly::store {
class Context;
struct AreaAgeDateCases;
} // namespace tessaly::store

namespace tessaly::series {

// The population of `ages` summed over `areas` (0 for no areas or no ages); absent when an area
// has no population for one of the ages, so that a series built with it has no rates or shares.
std::optional<std::int64_t> selectedPopulation(const std::vector<stats::Area> &areas,
                                               const std::vector<std::string> &ages);

// The stored case rows of `areaCodes` in `ages`, in the order a series is built from them: dates
// ascending, within a date area codes and then bands descending. Throws store::StoreError when the
// fetch fails.
std::vector<store::AreaAgeDateCases> fetchSeriesRecords(store::Context &context,
                                                        const std::vector<std::string> &areaCodes,
                                                        const std::vector<std::string> &ages);

} // namespace tessaly::series
