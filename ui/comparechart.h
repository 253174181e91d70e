// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "series/comparison.h"
#include "ui/daychart.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tessaly::ui {

// One area's line of a comparison chart: its seven-day rate on each day of the shared axis
// (absent where the area has no row that day or no rate).
struct CompareLine {
    std::string name;
    std::string areaCode;
    std::vector<std::optional<double>> rates;
    // False when no day has a rate: the area has no population for the bands.
    bool hasRates = false;

    friend bool operator==(const CompareLine &, const CompareLine &) = default;
};

// The days of a comparison chart: every date of any compared area, oldest first, and each area's
// rates over them. The axis days carry only their dates, which is all that the date ticks read.
struct CompareData {
    std::vector<series::DateCaseValue> axis;
    std::vector<CompareLine> lines;

    friend bool operator==(const CompareData &, const CompareData &) = default;
};

// The chart's days of `comparison`, its areas in their order.
CompareData makeCompareData(const series::Comparison &comparison);

// A shared, never-changed CompareData, cheap to pass around as a property value.
class CompareSeries {
    Q_GADGET
    QML_VALUE_TYPE(compareSeries)
    Q_PROPERTY(int count READ count CONSTANT)
    Q_PROPERTY(int lineCount READ lineCount CONSTANT)

public:
    CompareSeries() = default;
    explicit CompareSeries(CompareData data);

    int count() const { return m_data ? int(m_data->axis.size()) : 0; }
    int lineCount() const { return m_data ? int(m_data->lines.size()) : 0; }
    const CompareData &data() const;

    // The same shared data (a copy of the value), not equal figures.
    friend bool operator==(const CompareSeries &a, const CompareSeries &b) { return a.m_data == b.m_data; }

private:
    std::shared_ptr<const CompareData> m_data;
};

// The colour of the compared area at `index` (0 to 4), told apart also by readers with the common
// kinds of colour blindness; lighter shades on a dark background.
QColor compareColor(int index, bool dark);

// The seven-day rates per 100,000 of a few areas as coloured lines over one date axis, painted
// with QPainter so that it draws the same with the software renderer and with OpenGL. Moves over
// its days like the series chart: a window of days moved by drag, wheel, scroll bar and keys, and
// a current day (under the pointer, or moved with the arrow keys) that is marked and whose
// figures are published. The item is the plot area only; the screen labels the axes from the
// tick lists.
class CompareChart : public tessaly::ui::DayChart {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tessaly::ui::CompareSeries series READ series WRITE setSeries NOTIFY seriesChanged)
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY colorsChanged)

public:
    explicit CompareChart(QQuickItem *parent = nullptr);

    CompareSeries series() const { return m_series; }
    // A longer series that was shown up to its last day stays at its last day (new days came in).
    void setSeries(const CompareSeries &series);
    bool dark() const { return m_dark; }
    void setDark(bool dark);

    // The colour of line `line`.
    Q_INVOKABLE QColor lineColor(int line) const { return compareColor(line, m_dark); }
    // Line `line`'s rate on the current day as the list writes rates ("-" without one), or an
    // empty text without a current day.
    Q_INVOKABLE QString currentRate(int line) const;
    // Day `index` as a screen reader says it: the date, then each area's name and rate in line
    // order; empty outside the days.
    Q_INVOKABLE QString readout(int index) const;

    void paint(QPainter *painter) override;

protected:
    const std::string &dayDate(int column) const override { return m_series.data().axis[std::size_t(column)].date; }
    // The scale and ticks of the shown days.
    void updateScales() override;

private:
    CompareSeries m_series;
    bool m_dark = false;
};

} // namespace tessaly::ui
