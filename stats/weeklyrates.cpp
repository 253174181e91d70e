// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "stats/weeklyrates.h"

#include <algorithm>
#include <limits>

namespace tessaly::stats {

// Turns one area's rows, newest first, into weekly sums, growth and rates per 100,000.
// withWeeklyRates() takes seven rows per band as a week and passes the sums of weekSums() to
// weekGrowth() and caseRate(), while rateTrend() slides a window of the same length over the rows.
// A population is absent as soon as one band lacks it, and zero for no bands; both leave the rate
// absent.
std::optional<std::int64_t> Area::population(const std::vector<std::string> &ages) const
{
    std::int64_t sum = 0;
    for (const auto &age : ages) {
        const auto it = populationsForAges.find(age);
        if (it == populationsForAges.end())
            return std::nullopt;
        sum += it->second;
    }
    return sum;
}

namespace {
std::int64_t sum64(std::span<const std::int32_t>::iterator first, std::span<const std::int32_t>::iterator last)
{
    std::int64_t sum = 0;
    for (; first != last; ++first)
        sum += *first;
    return sum;
}
} // namespace

std::optional<WeekSums> weekSums(std::span<const std::int32_t> cases, std::size_t rowsPerWeek)
{
    if (cases.empty())
        return std::nullopt;
    const auto n = static_cast<std::ptrdiff_t>(std::min(rowsPerWeek, cases.size()));
    // With 10 rows and 7 a week, this week is rows 0 to 6 and the previous one rows 3 to 9. The
    // previous week is taken from the end, so more than two weeks of rows would leave a gap
    // between them.
    return WeekSums{sum64(cases.begin(), cases.begin() + n), sum64(cases.end() - n, cases.end())};
}

double weekGrowth(WeekSums sums)
{
    // 30 cases after 20 give 0.5, and 10 after 20 give -0.5.
    if (sums.previousWeek > 0)
        return double(sums.thisWeek - sums.previousWeek) / double(sums.previousWeek);
    return sums.thisWeek > 0 ? std::numeric_limits<double>::infinity() : 0.0;
}

std::optional<double> caseRate(std::int64_t cases, std::optional<std::int64_t> population)
{
    if (!population || *population <= 0)
        return std::nullopt;
    return double(cases) * 100000.0 / double(*population);
}

Area withWeeklyRates(Area area, std::span<const std::int32_t> cases, const std::vector<std::string> &ages)
{
    // Cleared first, so an area without rows does not keep figures from an earlier call.
    area.lastWeekCaseRate.reset();
    area.lastWeekCaseGrowth.reset();
    const auto sums = weekSums(cases, 7 * ages.size());
    if (!sums)
        return area;
    area.lastWeekCaseGrowth = weekGrowth(*sums);
    area.lastWeekCaseRate = caseRate(sums->thisWeek, area.population(ages));
    return area;
}

std::vector<float> rateTrend(std::span<const std::int32_t> cases, std::size_t rowsPerDay,
                             std::optional<std::int64_t> population, std::size_t days)
{
    std::vector<float> trend;
    const std::size_t window = 7 * rowsPerDay;
    if (!population || *population <= 0 || rowsPerDay == 0 || cases.size() < window)
        return trend;
    // Ten rows at one a day hold (10 - 7) / 1 + 1 = 4 full windows; the division drops an
    // incomplete oldest day.
    const std::size_t shown = std::min(days, (cases.size() - window) / rowsPerDay + 1);
    trend.resize(shown);
    // The window of day i (0 the newest) starts at row i * rowsPerDay; it slides one day back
    // at a time, so each step adds the rows of a day and drops those of a week later.
    std::int64_t sum = 0;
    for (std::size_t row = 0; row < window; ++row)
        sum += cases[row];
    for (std::size_t day = 0;; ++day) {
        trend[shown - 1 - day] = float(double(sum) * 100000.0 / double(*population));
        // Leaves before sliding again, which could read past the oldest row.
        if (day + 1 == shown)
            break;
        // At one row a day, the first step adds row 7 and drops row 0.
        for (std::size_t row = day * rowsPerDay; row < (day + 1) * rowsPerDay; ++row)
            sum += cases[row + window] - std::int64_t(cases[row]);
    }
    return trend;
}

} // namespace tessaly::stats
