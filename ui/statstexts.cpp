#include "ui/statstexts.h"

namespace tessaly::ui {

StatsTexts StatsTexts::make(const stats::DistributionStats &stats, const NumberFormat &format)
{
    const auto text = [&format](double value) { return QString::fromStdString(format(value)); };
    StatsTexts out;
    out.count = QString::number(stats.count);
    out.median = text(stats.median);
    out.min = text(stats.min);
    out.max = text(stats.max);
    out.showsDetails = stats.count >= detailsMinimumCount;

    const std::function<std::string(double)> caption = [&format](double value) { return format(value); };
    for (const auto &bucket : stats.bucketCounts) {
        out.buckets.append(BucketRow{QString::fromStdString(bucket.id()), QString::fromStdString(bucket.group.label(caption)),
                                     bucket.count});
    }

    const double bounds[] = {stats.min, stats.secondQuintileLower, stats.thirdQuintileLower, stats.fourthQuintileLower,
                             stats.topQuintileLower, stats.max};
    const char *ordinals[] = {"1st", "2nd", "3rd", "4th", "5th"};
    for (int i = 0; i < 5; ++i)
        out.quintiles.append(QuintileRow{QString::fromLatin1(ordinals[i]), text(bounds[i]) + QStringLiteral(" to ") + text(bounds[i + 1])});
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
