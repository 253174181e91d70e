// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "series/dateseries.h"
#include "ui/datewindowchart.h"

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
class SeriesChart : public tessaly::ui::DateWindowChart {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tessaly::ui::ChartSeries series READ series WRITE setSeries NOTIFY seriesChanged)
    // How many days are shown at once; 0 shows every day.
    Q_PROPERTY(int windowDays READ windowSize WRITE setWindowSize NOTIFY viewChanged)
    Q_PROPERTY(int count READ count NOTIFY seriesChanged)
    Q_PROPERTY(int currentIndex READ currentIndex WRITE setCurrentIndex NOTIFY currentChanged)
    Q_PROPERTY(double currentX READ currentX NOTIFY currentChanged)
    Q_PROPERTY(QString currentDate READ currentDate NOTIFY currentChanged)
    Q_PROPERTY(QString currentCases READ currentCases NOTIFY currentChanged)
    Q_PROPERTY(QString currentWeekCases READ currentWeekCases NOTIFY currentChanged)
    Q_PROPERTY(QString currentRate READ currentRate NOTIFY currentChanged)
    Q_PROPERTY(QVariantList dateTicks READ dateTickList NOTIFY viewChanged)
    Q_PROPERTY(QVariantList caseTicks READ caseTickList NOTIFY viewChanged)
    Q_PROPERTY(QVariantList rateTicks READ rateTickList NOTIFY viewChanged)
    Q_PROPERTY(bool hasRates READ hasRates NOTIFY viewChanged)
    Q_PROPERTY(QColor barColor READ barColor WRITE setBarColor NOTIFY colorsChanged)
    Q_PROPERTY(QColor lineColor READ lineColor WRITE setLineColor NOTIFY colorsChanged)
    Q_PROPERTY(QColor gridColor READ gridColor WRITE setGridColor NOTIFY colorsChanged)
    Q_PROPERTY(QColor cursorColor READ cursorColor WRITE setCursorColor NOTIFY colorsChanged)

public:
    explicit SeriesChart(QQuickItem *parent = nullptr);

    ChartSeries series() const { return m_series; }
    // A longer series that was shown up to its last day stays at its last day (new days came in).
    void setSeries(const ChartSeries &series);
    int windowDays() const { return windowSize(); }
    void setWindowDays(int days) { setWindowSize(days); }
    int currentIndex() const { return currentColumn(); }
    // Moves the current day, scrolling the window so that it is shown; -1 for none.
    void setCurrentIndex(int index) { setCurrentColumn(index); }
    double currentX() const;
    QString currentDate() const;
    QString currentCases() const;
    QString currentWeekCases() const;
    QString currentRate() const;
    QVariantList dateTickList() const;
    QVariantList caseTickList() const;
    QVariantList rateTickList() const;
    bool hasRates() const { return m_rateScale.has_value(); }
    QColor barColor() const { return m_barColor; }
    void setBarColor(const QColor &color);
    QColor lineColor() const { return m_lineColor; }
    void setLineColor(const QColor &color);
    QColor gridColor() const { return m_gridColor; }
    void setGridColor(const QColor &color);
    QColor cursorColor() const { return m_cursorColor; }
    void setCursorColor(const QColor &color);

    // The day drawn at `x`, or -1 outside the drawn days.
    Q_INVOKABLE int indexAt(double x) const { return columnAt(x); }

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void seriesChanged();
    void colorsChanged();

protected:
    // The scales and ticks of the shown days.
    void updateScales() override;

private:
    const series::DateCaseValue *currentDay() const;

    ChartSeries m_series;
    ValueScale m_caseScale;
    std::optional<ValueScale> m_rateScale;
    QList<ChartTick> m_dateTicks;
    QColor m_barColor = QColor(0x9c, 0xb8, 0xe0);
    QColor m_lineColor = QColor(0xc0, 0x39, 0x2b);
    QColor m_gridColor = QColor(0xe0, 0xe0, 0xe4);
    QColor m_cursorColor = QColor(0x1a, 0x66, 0xcc);
};

} // namespace tessaly::ui
