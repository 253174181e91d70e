#include "stats/weeklyrates.h"

#include <algorithm>
#include <limits>

namespace tessaly::stats {

std::optional<std::int32_t> Area::population(const std::vector<std::string> &ages) const
{
    std::int32_t sum = 0;
    for (const auto &age : ages) {
        const auto it = populationsForAges.find(age);
        if (it == populationsForAges.end())
            return std::nullopt;
        if (__builtin_add_overflow(sum, it->second, &sum))
            return std::nullopt;
    }
    return sum;
}

namespace {
std::optional<std::int32_t> sum32(std::vector<std::int32_t>::const_iterator first,
                                  std::vector<std::int32_t>::const_iterator last)
{
    std::int32_t sum = 0;
    for (; first != last; ++first)
        if (__builtin_add_overflow(sum, *first, &sum))
            return std::nullopt;
    return sum;
}
} // namespace

std::optional<WeekSums> weekSums(const std::vector<std::int32_t> &cases, std::size_t rowsPerWeek)
{
    if (cases.empty())
        return std::nullopt;
    const auto n = static_cast<std::ptrdiff_t>(std::min(rowsPerWeek, cases.size()));
    const auto thisWeek = sum32(cases.begin(), cases.begin() + n);
    const auto previousWeek = sum32(cases.end() - n, cases.end());
    if (!thisWeek || !previousWeek)
        return std::nullopt;
    return WeekSums{*thisWeek, *previousWeek};
}

std::optional<double> weekGrowth(WeekSums sums)
{
    if (sums.previousWeek > 0) {
        std::int32_t difference = 0;
        if (__builtin_sub_overflow(sums.thisWeek, sums.previousWeek, &difference))
            return std::nullopt;
        return double(difference) / double(sums.previousWeek);
    }
    return sums.thisWeek > 0 ? std::numeric_limits<double>::infinity() : 0.0;
}

std::optional<double> caseRate(std::int32_t cases, std::optional<std::int32_t> population)
{
    if (!population || *population <= 0)
        return std::nullopt;
    return double(cases) * 100000.0 / double(*population);
}

Area withWeeklyRates(Area area, const std::vector<std::int32_t> &cases, const std::vector<std::string> &ages)
{
    area.lastWeekCaseRate.reset();
    area.lastWeekCaseGrowth.reset();
    const auto sums = weekSums(cases, 7 * ages.size());
    if (!sums)
        return area;
    area.lastWeekCaseGrowth = weekGrowth(*sums);
    area.lastWeekCaseRate = caseRate(sums->thisWeek, area.population(ages));
    return area;
}

} // namespace tessaly::stats
