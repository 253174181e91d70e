// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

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
    Q_PROPERTY(double share MEMBER share CONSTANT)

public:
    QString key;
    QString caption;
    int count = 0;
    // The bar's length: the count against the largest count of the histogram (0 to 1).
    double share = 0;

    friend bool operator==(const BucketRow &, const BucketRow &) = default;
};

// One quintile row: "1st" to "5th" and its range, "lower to upper".
struct QuintileRow {
    Q_GADGET
    QML_VALUE_TYPE(quintileRow)
    Q_PROPERTY(QString ordinal MEMBER ordinal CONSTANT)
    Q_PROPERTY(QString range MEMBER range CONSTANT)
    Q_PROPERTY(double start MEMBER start CONSTANT)
    Q_PROPERTY(double end MEMBER end CONSTANT)

public:
    QString ordinal;
    QString range;
    // Where the range lies on the histogram's growth axis, from 0 (left) to 1 (right).
    double start = 0;
    double end = 0;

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

// Where `value` lies on the growth axis of a histogram drawn with one slot of equal width per
// bucket, from 0 (left end) to 1 (right end): within its bucket's slot in proportion to the
// bucket's range. The open ends reach to `min` (the `below` bucket) and `max` (the `above`
// bucket); when there is nothing beyond a bound, or the far end is not finite, the open slot
// spans the width of its neighbouring range (or 1).
double growthAxisPosition(const std::vector<stats::BucketCount> &buckets, double min, double max, double value);

} // namespace tessaly::ui
