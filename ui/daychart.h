// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ui/datewindowchart.h"

#include <QColor>

#include <string>

namespace tessaly::ui {

// A chart of days with a rate scale: what the series chart and the comparison chart share. It
// shows a window of 90 days at first, publishes the current day's date, the date and rate ticks
// for the screen's axis labels, and draws its grid and cursor in colours the screen sets. A
// derived chart gives its days through takeDays() and dayDate(), computes its scales in
// updateScales() with setDayScales(), and paints.
class DayChart : public tessaly::ui::DateWindowChart {
    Q_OBJECT
    QML_ANONYMOUS
    // How many days are shown at once; 0 shows every day.
    Q_PROPERTY(int windowDays READ windowSize WRITE setWindowSize NOTIFY viewChanged)
    Q_PROPERTY(int count READ count NOTIFY seriesChanged)
    Q_PROPERTY(int currentIndex READ currentIndex WRITE setCurrentIndex NOTIFY currentChanged)
    Q_PROPERTY(QString currentDate READ currentDate NOTIFY currentChanged)
    Q_PROPERTY(QVariantList dateTicks READ dateTickList NOTIFY viewChanged)
    Q_PROPERTY(QVariantList rateTicks READ rateTickList NOTIFY viewChanged)
    Q_PROPERTY(bool hasRates READ hasRates NOTIFY viewChanged)
    Q_PROPERTY(QColor gridColor READ gridColor WRITE setGridColor NOTIFY colorsChanged)
    Q_PROPERTY(QColor cursorColor READ cursorColor WRITE setCursorColor NOTIFY colorsChanged)

public:
    int windowDays() const { return windowSize(); }
    void setWindowDays(int days) { setWindowSize(days); }
    int currentIndex() const { return currentColumn(); }
    // Moves the current day, scrolling the window so that it is shown; -1 for none.
    void setCurrentIndex(int index) { setCurrentColumn(index); }
    QString currentDate() const;
    QVariantList dateTickList() const { return tickList(m_dateTicks); }
    QVariantList rateTickList() const;
    bool hasRates() const { return m_rateScale.has_value(); }
    QColor gridColor() const { return m_gridColor; }
    void setGridColor(const QColor &color) { setColor(m_gridColor, color); }
    QColor cursorColor() const { return m_cursorColor; }
    void setCursorColor(const QColor &color) { setColor(m_cursorColor, color); }

    // The day drawn at `x`, or -1 outside the drawn days.
    Q_INVOKABLE int indexAt(double x) const { return columnAt(x); }

Q_SIGNALS:
    void seriesChanged();
    void colorsChanged();

protected:
    explicit DayChart(QQuickItem *parent);

    // Takes a new series of `count` days and tells: a longer series that was shown up to its last
    // day stays at its last day (new days came in).
    void takeDays(int count);
    // The date of day `column` (0 to count() - 1), as yyyy-MM-dd.
    virtual const std::string &dayDate(int column) const = 0;
    // The rate scale up to `maximumRate` (none without a rate shown) and the date ticks of the
    // shown days of `axis`.
    void setDayScales(std::optional<double> maximumRate, const std::vector<series::DateCaseValue> &axis);
    const std::optional<ValueScale> &rateScale() const { return m_rateScale; }
    // Sets a colour of the chart, redrawing and telling when it changed.
    void setColor(QColor &member, const QColor &color);
    // The grid of the rate scale, then the cursor, in the chart's colours.
    void paintGrid(QPainter *painter) const { paintLevels(painter, m_gridColor); }
    void paintCursor(QPainter *painter) const { DateWindowChart::paintCursor(painter, m_cursorColor); }

private:
    std::optional<ValueScale> m_rateScale;
    QList<ChartTick> m_dateTicks;
    QColor m_gridColor = QColor(0xe0, 0xe0, 0xe4);
    QColor m_cursorColor = QColor(0x1a, 0x66, 0xcc);
};

} // namespace tessaly::ui
