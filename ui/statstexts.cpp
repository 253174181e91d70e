#include "ui/statstexts.h"

#include <QCoreApplication>

namespace tessaly::ui {

QString bucketCaption(const stats::BucketCount::Group &group, const NumberFormat &format)
{
    using Kind = stats::BucketCount::Group::Kind;
    switch (group.kind()) {
    case Kind::Below:
        return QCoreApplication::translate("StatsTexts", "Below %1").arg(format.text(group.lower()));
    case Kind::Range:
        return QCoreApplication::translate("StatsTexts", "%1 to %2").arg(format.text(group.lower()), format.text(group.upper()));
    case Kind::Above:
        return QCoreApplication::translate("StatsTexts", "Above %1").arg(format.text(group.lower()));
    }
    return {};
}

StatsTexts StatsTexts::make(const stats::DistributionStats &stats, const NumberFormat &format)
{
    const auto text = [&format](double value) { return QString::fromStdString(format(value)); };
    StatsTexts out;
    out.count = QString::number(stats.count);
    out.median = text(stats.median);
    out.min = text(stats.min);
    out.max = text(stats.max);
    out.showsDetails = stats.count >= detailsMinimumCount;

    for (const auto &bucket : stats.bucketCounts)
        out.buckets.append(BucketRow{QString::fromStdString(bucket.id()), bucketCaption(bucket.group, format), bucket.count});

    const double bounds[] = {stats.min, stats.secondQuintileLower, stats.thirdQuintileLower, stats.fourthQuintileLower,
                             stats.topQuintileLower, stats.max};
    const QString ordinals[] = {
        QCoreApplication::translate("StatsTexts", "1st"), QCoreApplication::translate("StatsTexts", "2nd"),
        QCoreApplication::translate("StatsTexts", "3rd"), QCoreApplication::translate("StatsTexts", "4th"),
        QCoreApplication::translate("StatsTexts", "5th"),
    };
    for (int i = 0; i < 5; ++i) {
        out.quintiles.append(QuintileRow{ordinals[i], QCoreApplication::translate("StatsTexts", "%1 to %2")
                                                          .arg(text(bounds[i]), text(bounds[i + 1]))});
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
