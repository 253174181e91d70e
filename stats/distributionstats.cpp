// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "stats/distributionstats.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <limits>

namespace tessaly::stats {

std::string shortestDecimal(double value)
{
    char buffer[512];
    // Fixed notation keeps "1e+21" style exponents out of ids; the digits are still the shortest
    // that read back as the same double.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (result.ec != std::errc())
        result = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, result.ptr);
    if (std::isfinite(value) && text.find('.') == std::string::npos)
        text += ".0";
    return text;
}

std::string BucketCount::id() const
{
    switch (group.kind()) {
    case Group::Kind::Below:
        return "b";
    case Group::Kind::Above:
        return "a";
    case Group::Kind::Range:
        return shortestDecimal(group.lower());
    }
    return {};
}

namespace {

// The element at index `position` rounded to the nearest integer, halves up.
double elementAt(const std::vector<double> &sorted, double position)
{
    const auto index = static_cast<std::size_t>(std::floor(position + 0.5));
    return sorted[std::min(index, sorted.size() - 1)];
}

} // namespace

double median(const std::vector<double> &sorted)
{
    const std::size_t m = sorted.size();
    if (m == 0)
        return 0;
    if (m % 2 == 1)
        return sorted[m / 2];
    return (sorted[m / 2 - 1] + sorted[m / 2]) / 2;
}

std::vector<BucketCount> bucketCounts(const std::vector<double> &sorted, const std::vector<double> &boundaries)
{
    std::vector<BucketCount> result;
    if (sorted.size() < 2 || boundaries.size() < 2)
        return result;

    // boundaries[edge] is the upper edge of the bucket in progress; past the last one it has none.
    BucketCount current{BucketCount::Group::below(boundaries.front()), 0};
    std::size_t edge = 0;
    for (double value : sorted) {
        while (edge < boundaries.size() && value >= boundaries[edge]) {
            result.push_back(current);
            current.group = edge + 1 < boundaries.size()
                                ? BucketCount::Group::range(boundaries[edge], boundaries[edge + 1])
                                : BucketCount::Group::above(boundaries[edge]);
            current.count = 0;
            ++edge;
        }
        // A bucket saturates rather than wrapping round; one value per area never gets near it.
        if (current.count < std::numeric_limits<std::int16_t>::max())
            ++current.count;
    }

    if (current.group.kind() == BucketCount::Group::Kind::Below) {
        result.push_back(current);
    } else {
        result.push_back({BucketCount::Group::above(current.group.lower()), current.count});
    }
    return result;
}

DistributionStats DistributionStats::compute(std::vector<double> values, const std::vector<double> &boundaries)
{
    std::sort(values.begin(), values.end());
    DistributionStats stats;
    const std::size_t m = values.size();
    stats.count = std::int64_t(m);
    if (m > 0) {
        stats.min = values.front();
        stats.max = values.back();
    }
    if (m >= 6) {
        const double q = double(m) / 5;
        stats.secondQuintileLower = elementAt(values, 1 * q);
        stats.thirdQuintileLower = elementAt(values, 2 * q);
        stats.fourthQuintileLower = elementAt(values, 3 * q);
        stats.topQuintileLower = elementAt(values, 4 * q);
    }
    stats.median = stats::median(values);
    stats.bucketCounts = stats::bucketCounts(values, boundaries);
    return stats;
}

} // namespace tessaly::stats

std::size_t std::hash<tessaly::stats::BucketCount::Group>::operator()(
    const tessaly::stats::BucketCount::Group &group) const noexcept
{
    // +0.0 and -0.0 are equal, so they must hash alike.
    auto bits = [](double value) { return std::bit_cast<std::uint64_t>(value == 0.0 ? 0.0 : value); };
    std::size_t h = std::size_t(group.kind());
    h = h * 1000003u ^ std::hash<std::uint64_t>{}(bits(group.lower()));
    h = h * 1000003u ^ std::hash<std::uint64_t>{}(bits(group.upper()));
    return h;
}
