// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "stats/distributionstats.h"
#include "stats/weeklyrates.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <unordered_set>

using tessaly::stats::BucketCount;
using tessaly::stats::DistributionStats;
using tessaly::stats::growthBucketBoundaries;
using Group = BucketCount::Group;

namespace {

constexpr double inf = std::numeric_limits<double>::infinity();

// Once sorted, the element at index k is k + 1, so an expected quintile shows directly which index
// was picked.
std::vector<double> oneTo(int n)
{
    std::vector<double> values;
    for (int i = n; i >= 1; --i) // reversed: the computation sorts its own copy
        values.push_back(i);
    return values;
}

// "Below x", "x to y" or "Above x", then ":" and the count, for each bucket.
std::string describe(const std::vector<BucketCount> &buckets)
{
    using tessaly::stats::shortestDecimal;
    std::string text;
    for (const auto &b : buckets) {
        // Below and Above have a single boundary, and both keep it in lower(). The text for {0.1,
        // 0.4} reads "Below 0:0 0 to 0.2:1 Above 0.2:1 ".
        switch (b.group.kind()) {
        case Group::Kind::Below:
            text += "Below " + shortestDecimal(b.group.lower());
            break;
        case Group::Kind::Range:
            text += shortestDecimal(b.group.lower()) + " to " + shortestDecimal(b.group.upper());
            break;
        case Group::Kind::Above:
            text += "Above " + shortestDecimal(b.group.lower());
            break;
        }
        text += ":" + std::to_string(b.count) + " ";
    }
    return text;
}

} // namespace

TEST(DistributionStats, SummaryFigures)
{
    struct Case {
        const char *name;
        std::vector<double> values;
        std::int64_t count;
        double median, min, max;
        // The lower bounds of the second, third, fourth and top fifth, in that order.
        std::array<double, 4> quintiles;
    };
    // Quintiles stay 0 for fewer than six values. With 1 to 6 the indices are 1.2, 2.4, 3.6 and
    // 4.8 rounded to 1, 2, 4 and 5, which hold 2, 3, 5 and 6. An even count takes the mean of the
    // middle two, so 2 and infinity give an infinite median.
    const Case cases[] = {
        {"no values", {}, 0, 0, 0, 0, {0, 0, 0, 0}},
        {"one value", {0.3}, 1, 0.3, 0.3, 0.3, {0, 0, 0, 0}},
        {"two values: their mean", {0.4, 0.1}, 2, 0.25, 0.1, 0.4, {0, 0, 0, 0}},
        {"of three the middle one", oneTo(3), 3, 2, 1, 3, {0, 0, 0, 0}},
        {"of three unsorted, not the largest", {0.9, 0.1, 0.2}, 3, 0.2, 0.1, 0.9, {0, 0, 0, 0}},
        {"of four the mean of the middle two", oneTo(4), 4, 2.5, 1, 4, {0, 0, 0, 0}},
        {"of four unsorted", {1.5, -0.5, 0.75, 0.25}, 4, 0.5, -0.5, 1.5, {0, 0, 0, 0}},
        {"of five the third", oneTo(5), 5, 3, 1, 5, {0, 0, 0, 0}},
        {"six: first quintiles", oneTo(6), 6, 3.5, 1, 6, {2, 3, 5, 6}},
        {"seven", oneTo(7), 7, 4, 1, 7, {2, 4, 5, 7}},
        {"ten", oneTo(10), 10, 5.5, 1, 10, {3, 5, 7, 9}},
        {"infinity is the max", {0.5, inf, -0.2}, 3, 0.5, -0.2, inf, {0, 0, 0, 0}},
        {"infinity among the middle two", {inf, 1, inf, 2}, 4, inf, 1, inf, {0, 0, 0, 0}},
    };
    for (const auto &c : cases) {
        const auto stats = DistributionStats::compute(c.values, growthBucketBoundaries);
        EXPECT_EQ(stats.count, c.count) << c.name;
        EXPECT_EQ(stats.median, c.median) << c.name;
        EXPECT_EQ(stats.min, c.min) << c.name;
        EXPECT_EQ(stats.max, c.max) << c.name;
        const std::array<double, 4> quintiles = {stats.secondQuintileLower, stats.thirdQuintileLower,
                                                 stats.fourthQuintileLower, stats.topQuintileLower};
        EXPECT_EQ(quintiles, c.quintiles) << c.name;
    }
}

TEST(DistributionStats, QuintileIndexRoundsToTheNearestElement)
{
    // Independent check of the index rule over many lengths: element round(i * m / 5).
    for (int m = 6; m <= 60; ++m) {
        const auto stats = DistributionStats::compute(oneTo(m), growthBucketBoundaries);
        const std::array<double, 4> got = {stats.secondQuintileLower, stats.thirdQuintileLower,
                                           stats.fourthQuintileLower, stats.topQuintileLower};
        // i * m / 5 is a whole number of fifths and so never ends in one half, which means the way
        // ties are rounded cannot matter. The 1 added turns an index into the value stored there.
        for (int i = 1; i <= 4; ++i)
            EXPECT_EQ(got[size_t(i - 1)], std::lround(i * m / 5.0) + 1) << "m=" << m << " i=" << i;
        // 1..m: the middle value for odd m, the mean of the two middle ones for even m.
        EXPECT_EQ(stats.median, (m + 1) / 2.0) << "m=" << m;
    }
}

TEST(DistributionStats, Histogram)
{
    struct Case {
        const char *name;
        std::vector<double> values;
        std::vector<BucketCount> expected;
    };
    const auto &b = growthBucketBoundaries;
    // Fewer than two values give no buckets. Otherwise the list starts with Below and stops at the
    // bucket of the largest value, whose range then turns into Above: 0.4 lies in 0.2 to 0.5, so
    // the list ends with Above 0.2. Empty buckets before that one are kept with a count of 0. If
    // everything is below the first boundary, the Below bucket stands alone.
    const Case cases[] = {
        {"no values", {}, {}},
        {"one value", {0.3}, {}},
        {"two values", {0.1, 0.4}, {{Group::below(0), 0}, {Group::range(0, 0.2), 1}, {Group::above(0.2), 1}}},
        {"one in every bucket and more at the ends",
         {4.0, -0.5, -0.1, 0.1, 0.3, 0.7, 1.2, 1.7, 2.5, 3.5},
         {{Group::below(0), 2},
          {Group::range(0, 0.2), 1},
          {Group::range(0.2, 0.5), 1},
          {Group::range(0.5, 1), 1},
          {Group::range(1, 1.5), 1},
          {Group::range(1.5, 2), 1},
          {Group::range(2, 3), 1},
          {Group::above(3), 2}}},
        {"open range becomes above",
         {0.1, 0.25, 0.3},
         {{Group::below(0), 0}, {Group::range(0, 0.2), 1}, {Group::above(0.2), 2}}},
        {"a value on a boundary starts its bucket", {-1, 0.0}, {{Group::below(0), 1}, {Group::above(0), 1}}},
        {"skipped buckets are empty",
         {5, 6},
         {{Group::below(0), 0},
          {Group::range(0, 0.2), 0},
          {Group::range(0.2, 0.5), 0},
          {Group::range(0.5, 1), 0},
          {Group::range(1, 1.5), 0},
          {Group::range(1.5, 2), 0},
          {Group::range(2, 3), 0},
          {Group::above(3), 2}}},
        {"all below the first boundary", {-3, -2, -1}, {{Group::below(0), 3}}},
        {"infinity in the last bucket",
         {2.5, inf},
         {{Group::below(0), 0},
          {Group::range(0, 0.2), 0},
          {Group::range(0.2, 0.5), 0},
          {Group::range(0.5, 1), 0},
          {Group::range(1, 1.5), 0},
          {Group::range(1.5, 2), 0},
          {Group::range(2, 3), 1},
          {Group::above(3), 1}}},
    };
    for (const auto &c : cases) {
        const auto stats = DistributionStats::compute(c.values, b);
        EXPECT_EQ(stats.bucketCounts, c.expected) << c.name << ": " << describe(stats.bucketCounts);
    }
    // Three values would be enough, so it is the single boundary that leaves the histogram empty.
    EXPECT_TRUE(DistributionStats::compute({1, 2, 3}, {0.5}).bucketCounts.empty()) << "one boundary";
}

// Counts are 16-bit, with 32767 as the largest. All 40000 values fall into the second bucket,
// where a wrapped count would read -25536.
TEST(DistributionStats, BucketCountSaturatesInsteadOfWrapping)
{
    const std::vector<double> values(40000, 0.1);
    const auto buckets = tessaly::stats::bucketCounts(values, growthBucketBoundaries);
    ASSERT_EQ(buckets.size(), 2u);
    EXPECT_EQ(buckets[1].count, std::numeric_limits<std::int16_t>::max());
}

TEST(DistributionStats, LeavesItsInputAlone)
{
    // Deliberately out of order, so that sorting in place would show.
    std::vector<double> values = {3, 1, 2};
    const std::vector<double> copy = values;
    (void)DistributionStats::compute(values, growthBucketBoundaries);
    EXPECT_EQ(values, copy);
}

// A range is identified by its lower bound, written without an exponent and with at least one
// decimal, so 1 becomes "1.0". Below and Above need just a letter, since a histogram has at most
// one of each.
TEST(BucketCount, IdsAreShortestRoundTripDecimals)
{
    struct Case {
        BucketCount bucket;
        std::string id;
    };
    const Case cases[] = {
        {{Group::below(0), 0}, "b"},          {{Group::above(3), 0}, "a"},
        {{Group::range(0.2, 0.5), 0}, "0.2"}, {{Group::range(1, 1.5), 0}, "1.0"},
        {{Group::range(0, 0.2), 0}, "0.0"},   {{Group::range(0.1 + 0.2, 1), 0}, "0.30000000000000004"},
        {{Group::range(-2.5, 1), 0}, "-2.5"}, {{Group::range(1e21, 1e22), 0}, "1000000000000000000000.0"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.bucket.id(), c.id);
        // The ids "a" and "b" are not numbers, so reading back applies to ranges alone. The result
        // must be the exact same double, not a close one.
        if (c.bucket.group.kind() == Group::Kind::Range) {
            double back = 0;
            std::from_chars(c.id.data(), c.id.data() + c.id.size(), back);
            EXPECT_EQ(back, c.bucket.group.lower()) << c.id;
        }
    }
    // The ids of one histogram are distinct.
    const auto stats = DistributionStats::compute({-1, 0.1, 0.3, 0.7, 1.2, 1.7, 2.5, 3.5}, growthBucketBoundaries);
    // The eight values reach every bucket, one in each, so all eight ids take part. insert()
    // reports false in second for an id seen before.
    std::unordered_set<std::string> ids;
    for (const auto &bucket : stats.bucketCounts)
        EXPECT_TRUE(ids.insert(bucket.id()).second) << bucket.id();
}

TEST(BucketCount, GroupsCompareAndHashByKindAndNumbers)
{
    std::hash<Group> hash;
    EXPECT_EQ(Group::range(0.2, 0.5), Group::range(0.2, 0.5));
    EXPECT_NE(Group::range(0.2, 0.5), Group::range(0.2, 1.0));
    EXPECT_NE(Group::below(1), Group::above(1));
    EXPECT_EQ(hash(Group::range(0.2, 0.5)), hash(Group::range(0.2, 0.5)));
    EXPECT_EQ(Group::below(0.0), Group::below(-0.0));
    EXPECT_EQ(hash(Group::below(0.0)), hash(Group::below(-0.0)));
    // The repeated range is dropped, while Below 0 and Above 0 stay apart because the kind counts
    // as well as the number.
    std::unordered_set<Group> groups = {Group::below(0), Group::range(0, 1), Group::above(0), Group::range(0, 1)};
    EXPECT_EQ(groups.size(), 3u);
}
