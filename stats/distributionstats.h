// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tessaly::stats {

// One bar of a histogram: which bucket, and how many values fell into it.
struct BucketCount {
    // Which values a bucket holds: below a bound, from `lower` (included) to `upper` (excluded),
    // or from a bound upwards. Equal when the kind and the numbers are equal.
    class Group {
    public:
        enum class Kind { Below, Range, Above };

        static Group below(double bound) { return Group(Kind::Below, bound, 0.0); }
        static Group range(double lower, double upper) { return Group(Kind::Range, lower, upper); }
        static Group above(double bound) { return Group(Kind::Above, bound, 0.0); }

        Kind kind() const { return m_kind; }
        // The bound of `below` and `above`, the lower edge of `range`.
        double lower() const { return m_lower; }
        // The upper edge of `range`; 0 for the other kinds.
        double upper() const { return m_upper; }
        double bound() const { return m_lower; }

        friend bool operator==(const Group &, const Group &) = default;

    private:
        Group(Kind kind, double lower, double upper) : m_kind(kind), m_lower(lower), m_upper(upper) {}
        Kind m_kind;
        double m_lower;
        double m_upper;
    };

    Group group = Group::below(0.0);
    std::int16_t count = 0;

    // "b" for below, "a" for above, and for a range its lower edge as the shortest decimal that
    // reads back as the same double, with at least one fraction digit ("0.2", "1.0").
    std::string id() const;

    friend bool operator==(const BucketCount &, const BucketCount &) = default;
};

// Count, median, extremes, quintile lower bounds and a histogram of a list of numbers.
struct DistributionStats {
    std::int64_t count = 0;
    double median = 0;
    double min = 0;
    double max = 0;
    double secondQuintileLower = 0;
    double thirdQuintileLower = 0;
    double fourthQuintileLower = 0;
    double topQuintileLower = 0;
    std::vector<BucketCount> bucketCounts;

    // Statistics of `values` (any order) over ascending, distinct `boundaries`. Never fails.
    static DistributionStats compute(std::vector<double> values, const std::vector<double> &boundaries);

    friend bool operator==(const DistributionStats &, const DistributionStats &) = default;
};

// The histogram of ascending `sorted` values over ascending `boundaries`: a `below` bucket first,
// every bucket up to the one holding the largest value, then an `above` bucket from that bucket's
// lower edge; a single `below` bucket when no value reaches the first boundary; empty for fewer
// than two values or two boundaries. A bucket's count stops at 32767.
std::vector<BucketCount> bucketCounts(const std::vector<double> &sorted, const std::vector<double> &boundaries);

// The median of ascending `sorted` values: the middle one for an odd count, the mean of the two
// middle ones for an even count, 0 for none.
double median(const std::vector<double> &sorted);

// The shortest decimal text of `value` that reads back as the same double, with at least one
// fraction digit.
std::string shortestDecimal(double value);

} // namespace tessaly::stats

template <> struct std::hash<tessaly::stats::BucketCount::Group> {
    std::size_t operator()(const tessaly::stats::BucketCount::Group &group) const noexcept;
};
