#pragma once

#include "stats/distributionstats.h"
#include "ui/numberformat.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace tessaly::ui {

// One histogram row: the bucket's caption and count, keyed by the bucket's id.
struct BucketRow {
    Q_GADGET
    QML_VALUE_TYPE(bucketRow)
    Q_PROPERTY(QString key MEMBER key CONSTANT)
    Q_PROPERTY(QString caption MEMBER caption CONSTANT)
    Q_PROPERTY(int count MEMBER count CONSTANT)

public:
    QString key;
    QString caption;
    int count = 0;

    friend bool operator==(const BucketRow &, const BucketRow &) = default;
};

// One quintile row: "1st" to "5th" and its range, "lower to upper".
struct QuintileRow {
    Q_GADGET
    QML_VALUE_TYPE(quintileRow)
    Q_PROPERTY(QString ordinal MEMBER ordinal CONSTANT)
    Q_PROPERTY(QString range MEMBER range CONSTANT)

public:
    QString ordinal;
    QString range;

    friend bool operator==(const QuintileRow &, const QuintileRow &) = default;
};

// The texts the statistics panels show for one DistributionStats, every number written with the
// panel's format. The histogram and quintiles are shown from 10 values on: over fewer, fifths and
// buckets hold a value or two each and tell nothing the summary does not.
struct StatsTexts {
    Q_GADGET
    QML_VALUE_TYPE(statsTexts)
    Q_PROPERTY(QString count MEMBER count CONSTANT)
    Q_PROPERTY(QString median MEMBER median CONSTANT)
    Q_PROPERTY(QString min MEMBER min CONSTANT)
    Q_PROPERTY(QString max MEMBER max CONSTANT)
    Q_PROPERTY(bool showsDetails MEMBER showsDetails CONSTANT)
    Q_PROPERTY(QVariantList buckets READ bucketList CONSTANT)
    Q_PROPERTY(QVariantList quintiles READ quintileList CONSTANT)

public:
    static constexpr std::int64_t detailsMinimumCount = 10;

    static StatsTexts make(const stats::DistributionStats &stats, const NumberFormat &format);

    QString count = QStringLiteral("0");
    QString median;
    QString min;
    QString max;
    bool showsDetails = false;
    QList<BucketRow> buckets;
    QList<QuintileRow> quintiles;

    QVariantList bucketList() const;
    QVariantList quintileList() const;

    friend bool operator==(const StatsTexts &, const StatsTexts &) = default;
};

// A histogram bucket's caption: "Below x", "x to y" or "Above x", numbers written with `format`.
QString bucketCaption(const stats::BucketCount::Group &group, const NumberFormat &format);

} // namespace tessaly::ui
