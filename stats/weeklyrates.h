// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "stats/area.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tessaly::stats {

// The bucket boundaries of the growth histogram: 0 %, 20 %, 50 %, 100 %, 150 %, 200 %, 300 %.
inline const std::vector<double> growthBucketBoundaries = {0.0, 0.2, 0.5, 1.0, 1.5, 2.0, 3.0};

// Cases of the newest week and of the week before, each a 64-bit sum (two weeks of rows of 32-bit
// counts cannot leave its range).
struct WeekSums {
    std::int64_t thisWeek = 0;
    std::int64_t previousWeek = 0;
    friend bool operator==(const WeekSums &, const WeekSums &) = default;
};

// `cases` holds one area's rows newest first (at most two weeks of them). This week sums the first
// `rowsPerWeek` rows, the previous week the last `rowsPerWeek` rows; with fewer rows the windows
// overlap. Absent when there are no rows.
std::optional<WeekSums> weekSums(std::span<const std::int32_t> cases, std::size_t rowsPerWeek);

// (this - previous) / previous when previous > 0; otherwise +infinity when this > 0, else 0.
double weekGrowth(WeekSums sums);

// Cases per 100,000 people; absent when the population is not positive.
std::optional<double> caseRate(std::int64_t cases, std::optional<std::int64_t> population);

// The rate and growth of `area` from the cases of its rows for `ages` (newest first, at most 14
// per band). An area without rows keeps both absent; an area whose population over `ages` is
// missing or not positive gets its growth but no rate.
Area withWeeklyRates(Area area, std::span<const std::int32_t> cases, const std::vector<std::string> &ages);

// The days of rate trend a list row draws: eight weeks.
inline constexpr std::size_t trendDays = 56;

// The seven-day case rate per 100,000 on each of the newest `days` days of `cases` (one area's
// rows newest first, `rowsPerDay` of them a day), oldest day first. As for the weekly rate, a
// seven-day window counts rows, not dates, so its newest value is the weekly rate. Only days whose
// whole window lies in `cases` get a value; empty when the population is missing or not positive.
std::vector<float> rateTrend(std::span<const std::int32_t> cases, std::size_t rowsPerDay,
                             std::optional<std::int64_t> population, std::size_t days = trendDays);

} // namespace tessaly::stats
