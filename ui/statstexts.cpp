// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/statstexts.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace tessaly::ui {

// Turns growth statistics into texts and relative positions for display. StatsTexts::make()
// formats the summary figures, gives each bucket a caption and a share of the fullest one, and
// places the ends of the five quintiles with growthAxisPosition(). That function relies on
// axisSlots() to give the open buckets finite ends. The list methods then wrap the finished rows
// in QVariants.
QString bucketCaption(const stats::BucketCount::Group &group, const NumberFormat &format)
{
    using Kind = stats::BucketCount::Group::Kind;
    switch (group.kind()) {
    case Kind::Below:
        return QCoreApplication::translate("StatsTexts", "Below %1").arg(format.text(group.lower()));
    case Kind::Range:
        return QCoreApplication::translate("StatsTexts", "%1 to %2")
            .arg(format.text(group.lower()), format.text(group.upper()));
    case Kind::Above:
        return QCoreApplication::translate("StatsTexts", "Above %1").arg(format.text(group.lower()));
    }
    return {};
}

namespace {

struct Slot {
    double lower;
    double upper;
};

// The growth range of each bucket's slot, the open ends closed as growthAxisPosition() says.
std::vector<Slot> axisSlots(const std::vector<stats::BucketCount> &buckets, double min, double max)
{
    using Kind = stats::BucketCount::Group::Kind;
    std::vector<Slot> out;
    // Lends an open bucket the width of its neighbour, or 1 when there is no neighbour or it is
    // not a range.
    const auto rangeWidth = [&buckets](std::size_t near) {
        if (near < buckets.size() && buckets[near].group.kind() == Kind::Range)
            return buckets[near].group.upper() - buckets[near].group.lower();
        return 1.0;
    };
    for (std::size_t i = 0; i < buckets.size(); ++i) {
        const auto &group = buckets[i].group;
        switch (group.kind()) {
        case Kind::Below: {
            const double bound = group.bound();
            // With a bound of -10, a min of -35 gives the slot -35 to -10. A min of -5 is not
            // below the bound, so a neighbour 10 wide gives -20 to -10.
            out.push_back({std::isfinite(min) && min < bound ? min : bound - rangeWidth(i + 1), bound});
            break;
        }
        case Kind::Range:
            out.push_back({group.lower(), group.upper()});
            break;
        case Kind::Above: {
            const double bound = group.bound();
            // If this bucket comes first, i - 1 wraps round to the largest std::size_t, which
            // rangeWidth() rejects as out of range and answers with 1.
            out.push_back({bound, std::isfinite(max) && max > bound ? max : bound + rangeWidth(i - 1)});
            break;
        }
        }
    }
    return out;
}

} // namespace

double growthAxisPosition(const std::vector<stats::BucketCount> &buckets, double min, double max, double value)
{
    const std::vector<Slot> axis = axisSlots(buckets, min, max);
    // NaN compares false with everything, so it would otherwise fall through to the last slot and
    // come out of the clamp as NaN.
    if (axis.empty() || std::isnan(value))
        return 0;
    const double n = double(axis.size());
    for (std::size_t i = 0; i < axis.size(); ++i) {
        const Slot &slot = axis[i];
        // Each slot takes an equal part of the axis, however much growth it spans. In the third of
        // 4 slots, reaching from 0 to 20, a value of 5 gives (2 + 0.25) / 4 = 0.5625. The last
        // slot also takes whatever lies beyond its upper end, and the clamp holds that at 1.
        if (value < slot.upper || i + 1 == axis.size()) {
            const double within = std::clamp((value - slot.lower) / (slot.upper - slot.lower), 0.0, 1.0);
            return (double(i) + within) / n;
        }
    }
    return 1;
}

StatsTexts StatsTexts::make(const stats::DistributionStats &stats, const NumberFormat &format)
{
    const auto text = [&format](double value) { return QString::fromStdString(format(value)); };
    StatsTexts out;
    out.count = QString::number(stats.count);
    out.median = text(stats.median);
    out.min = text(stats.min);
    out.max = text(stats.max);
    // Only a flag: the buckets and quintiles below are filled in whatever the count is.
    out.showsDetails = stats.count >= detailsMinimumCount;

    // Shares are relative to the fullest bucket, not to the total: counts of 3, 12 and 6 give
    // 0.25, 1 and 0.5. When all buckets are empty the shares are 0 instead of a division by zero.
    int largest = 0;
    for (const auto &bucket : stats.bucketCounts)
        largest = std::max(largest, int(bucket.count));
    for (const auto &bucket : stats.bucketCounts) {
        out.buckets.append(BucketRow{QString::fromStdString(bucket.id()), bucketCaption(bucket.group, format),
                                     bucket.count, largest > 0 ? double(bucket.count) / largest : 0.0});
    }

    // Six bounds make five quintiles: entry i + 1 ends one and starts the next, so the order must
    // stay ascending.
    const double bounds[] = {stats.min,
                             stats.secondQuintileLower,
                             stats.thirdQuintileLower,
                             stats.fourthQuintileLower,
                             stats.topQuintileLower,
                             stats.max};
    const QString ordinals[] = {
        QCoreApplication::translate("StatsTexts", "1st"), QCoreApplication::translate("StatsTexts", "2nd"),
        QCoreApplication::translate("StatsTexts", "3rd"), QCoreApplication::translate("StatsTexts", "4th"),
        QCoreApplication::translate("StatsTexts", "5th"),
    };
    for (int i = 0; i < 5; ++i) {
        out.quintiles.append(
            QuintileRow{ordinals[i],
                        QCoreApplication::translate("StatsTexts", "%1 to %2").arg(text(bounds[i]), text(bounds[i + 1])),
                        growthAxisPosition(stats.bucketCounts, stats.min, stats.max, bounds[i]),
                        growthAxisPosition(stats.bucketCounts, stats.min, stats.max, bounds[i + 1])});
    }
    return out;
}

QVariantList StatsTexts::bucketList() const
{
    QVariantList out;
    for (const auto &row : buckets)
        out.append(QVariant::fromValue(row));
    return out;
}

QVariantList StatsTexts::quintileList() const
{
    QVariantList out;
    for (const auto &row : quintiles)
        out.append(QVariant::fromValue(row));
    return out;
}

} // namespace tessaly::ui
