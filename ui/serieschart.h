// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "series/dateseries.h"
#include "ui/daychart.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>
#include <vector>

namespace tessaly::ui {

// The days a chart draws, oldest first: a shared, never-changed copy of a date series, cheap to
// pass around as a property value.
class ChartSeries {
    Q_GADGET
    QML_VALUE_TYPE(chartSeries)
    Q_PROPERTY(int count READ count CONSTANT)

public:
    ChartSeries() = default;
    explicit ChartSeries(std::vector<series::DateCaseValue> days);

    int count() const { return m_days ? int(m_days->size()) : 0; }
    const std::vector<series::DateCaseValue> &days() const;

    // The same shared days (a copy of the value), not equal figures.
    friend bool operator==(const ChartSeries &a, const ChartSeries &b) { return a.m_days == b.m_days; }

private:
    std::shared_ptr<const std::vector<series::DateCaseValue>> m_days;
};

// One area's history: the daily cases as bars and the seven-day rate as a line (broken where a
// day has no rate), painted with QPainter so that it draws the same with the software renderer
// (offscreen, no GPU) and with OpenGL, over a window of days that the user moves with the
// pointer (drag, wheel) and the keys. The current day (under the pointer, or moved with the arrow
// keys) is marked and its figures published. The item is the plot area only; the screen puts the
// axis labels around it from the tick lists.
class SeriesChart : public tessaly::ui::DayChart {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tessaly::ui::ChartSeries series READ series WRITE setSeries NOTIFY seriesChanged)
    Q_PROPERTY(double currentX READ currentX NOTIFY currentChanged)
    Q_PROPERTY(QString currentCases READ currentCases NOTIFY currentChanged)
    Q_PROPERTY(QString currentWeekCases READ currentWeekCases NOTIFY currentChanged)
    Q_PROPERTY(QString currentRate READ currentRate NOTIFY currentChanged)
    Q_PROPERTY(QVariantList caseTicks READ caseTickList NOTIFY viewChanged)
    Q_PROPERTY(QColor barColor READ barColor WRITE setBarColor NOTIFY colorsChanged)
    Q_PROPERTY(QColor lineColor READ lineColor WRITE setLineColor NOTIFY colorsChanged)
    // England's seven-day rate on each day of the series, drawn as a second, dashed line on the
    // same rate axis; NaN where England has none, empty to draw no such line.
    Q_PROPERTY(QList<double> englandRates READ englandRates WRITE setEnglandRates NOTIFY englandRatesChanged)
    Q_PROPERTY(QString currentEnglandRate READ currentEnglandRate NOTIFY currentChanged)
    Q_PROPERTY(QColor englandColor READ englandColor WRITE setEnglandColor NOTIFY colorsChanged)

public:
    explicit SeriesChart(QQuickItem *parent = nullptr);

    ChartSeries series() const { return m_series; }
    // A longer series that was shown up to its last day stays at its last day (new days came in).
    void setSeries(const ChartSeries &series);
    double currentX() const;
    QString currentCases() const;
    QString currentWeekCases() const;
    QString currentRate() const;
    QVariantList caseTickList() const;
    QColor barColor() const { return m_barColor; }
    void setBarColor(const QColor &color) { setColor(m_barColor, color); }
    QColor lineColor() const { return m_lineColor; }
    void setLineColor(const QColor &color) { setColor(m_lineColor, color); }
    QList<double> englandRates() const { return m_englandRates; }
    void setEnglandRates(const QList<double> &rates);
    // England's rate on the current day; empty without the line or a day.
    QString currentEnglandRate() const;
    QColor englandColor() const { return m_englandColor; }
    void setEnglandColor(const QColor &color) { setColor(m_englandColor, color); }

    void paint(QPainter *painter) override;

protected:
    const std::string &dayDate(int column) const override { return m_series.days()[std::size_t(column)].date; }
    // The scales and ticks of the shown days.
    void updateScales() override;

Q_SIGNALS:
    void englandRatesChanged();

private:
    const series::DateCaseValue *currentDay() const;
    std::optional<double> englandRate(int column) const;

    ChartSeries m_series;
    ValueScale m_caseScale;
    QColor m_barColor = QColor(0x9c, 0xb8, 0xe0);
    QColor m_lineColor = QColor(0xc0, 0x39, 0x2b);
    QList<double> m_englandRates;
    QColor m_englandColor = QColor(0x40, 0x40, 0x40);
};

} // namespace tessaly::ui
