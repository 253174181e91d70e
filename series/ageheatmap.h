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
}

namespace tessaly::series {

// The cases of one age band in one week, a 64-bit sum.
struct AgeWeekCell {
    std::int64_t cases = 0;
    // Cases per 100,000 people of the band; absent when the band has no positive population.
    std::optional<double> rate;

    friend bool operator==(const AgeWeekCell &, const AgeWeekCell &) = default;
};

// One calendar week of an area's history.
struct AgeWeek {
    std::string weekEnding; // yyyy-MM-dd, the week's newest day
    // yyyy-MM-dd, the week's oldest day that lies in the history: six days before weekEnding,
    // later only in the oldest week when the history starts within it.
    std::string firstDate;
    std::vector<AgeWeekCell> cells; // one per band of the map, in the map's band order

    friend bool operator==(const AgeWeek &, const AgeWeek &) = default;
};

// The weekly cases and rates of one area per age band.
struct AgeHeatMap {
    std::vector<std::string> ages; // the bands, in band order
    std::vector<AgeWeek> weeks;    // newest first; none when the area has no rows

    friend bool operator==(const AgeHeatMap &, const AgeHeatMap &) = default;
};

// Sums `rows` (one area's case rows, in any order) into calendar weeks that end on the newest
// row's date: week 0 is that date and the six days before it, week k the seven days before week
// k - 1, back to the week that holds the oldest row. A day without a row counts 0. Rows of other
// bands than `ages`, or whose date is not a valid yyyy-MM-dd date, are left out. Each cell's rate
// divides by the band's entry in `populations`.
AgeHeatMap makeAgeHeatMap(const std::vector<store::AreaAgeDateCases> &rows, const stats::PopulationMap &populations,
                          const std::vector<std::string> &ages);

// The map of the area `areaCode` for `ages`, from one fetch of its case rows and one of its
// populations, read in one committed state of the store. Throws store::StoreError when a fetch
// fails.
AgeHeatMap readAgeHeatMap(store::Context &context, const std::string &areaCode, const std::vector<std::string> &ages);

} // namespace tessaly::series
