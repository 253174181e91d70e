// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "series/ageheatmap.h"
#include "ui/datewindowchart.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

namespace tessaly::ui {

// An area's weekly rates per age band as the heat map draws them: a shared, never-changed copy,
// cheap to pass around as a property value.
class HeatMapValue {
    Q_GADGET
    QML_VALUE_TYPE(heatMapValue)
    Q_PROPERTY(int weekCount READ weekCount CONSTANT)

public:
    HeatMapValue() = default;
    explicit HeatMapValue(series::AgeHeatMap map);

    int weekCount() const { return m_map ? int(m_map->weeks.size()) : 0; }
    const series::AgeHeatMap &map() const;

    // The same shared map (a copy of the value), not equal figures.
    friend bool operator==(const HeatMapValue &a, const HeatMapValue &b) { return a.m_map == b.m_map; }

private:
    std::shared_ptr<const series::AgeHeatMap> m_map;
};

// The heat map of one area: a row per age band (band labels at the left, the marked bands in bold
// with a bar before them), a column per week with the newest at the right, each cell coloured by
// its rate per 100,000 from 0 to the map's highest rate; a cell without a rate is hatched, never
// coloured as 0. Under the cells a date axis and the colour legend. Painted with QPainter so that
// it draws the same with the software renderer; only the shown weeks are painted. The user moves
// the shown weeks with a drag, the wheel or the keys; the current cell (under the pointer, or
// moved with the arrow keys) is outlined and its figures published.
class AgeHeatMapChart : public tessaly::ui::DateWindowChart {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tessaly::ui::HeatMapValue heatMap READ heatMap WRITE setHeatMap NOTIFY heatMapChanged)
    Q_PROPERTY(QStringList markedAges READ markedAges WRITE setMarkedAges NOTIFY markedAgesChanged)
    // How many weeks are shown at once; 0 shows every week.
    Q_PROPERTY(int windowWeeks READ windowSize WRITE setWindowSize NOTIFY viewChanged)
    Q_PROPERTY(int count READ count NOTIFY heatMapChanged)
    Q_PROPERTY(int bandCount READ bandCount NOTIFY heatMapChanged)
    Q_PROPERTY(QVariant maximumRate READ maximumRate NOTIFY heatMapChanged)
    // The current cell: its week (0 = newest, -1 for none) and band index.
    Q_PROPERTY(int currentWeek READ currentWeek NOTIFY currentChanged)
    Q_PROPERTY(int currentBand READ currentBand NOTIFY currentChanged)
    Q_PROPERTY(QString currentAge READ currentAge NOTIFY currentChanged)
    Q_PROPERTY(QString currentWeekEnding READ currentWeekEnding NOTIFY currentChanged)
    // The current week's first day when the history starts within it, else empty.
    Q_PROPERTY(QString currentPartialStart READ currentPartialStart NOTIFY currentChanged)
    Q_PROPERTY(QString currentCases READ currentCases NOTIFY currentChanged)
    // The rate as the screens write rates, "-" without one.
    Q_PROPERTY(QString currentRate READ currentRate NOTIFY currentChanged)
    Q_PROPERTY(QString legendTitle READ legendTitle WRITE setLegendTitle NOTIFY appearanceChanged)
    // The legend's name for a cell without a rate, beside a hatched sample.
    Q_PROPERTY(QString emptyLabel READ emptyLabel WRITE setEmptyLabel NOTIFY appearanceChanged)
    Q_PROPERTY(QFont font READ font WRITE setFont NOTIFY appearanceChanged)
    Q_PROPERTY(QColor textColor READ textColor WRITE setTextColor NOTIFY appearanceChanged)
    Q_PROPERTY(QColor emptyColor READ emptyColor WRITE setEmptyColor NOTIFY appearanceChanged)
    Q_PROPERTY(QColor cursorColor READ cursorColor WRITE setCursorColor NOTIFY appearanceChanged)
    Q_PROPERTY(QColor markColor READ markColor WRITE setMarkColor NOTIFY appearanceChanged)

public:
    explicit AgeHeatMapChart(QQuickItem *parent = nullptr);

    HeatMapValue heatMap() const { return m_heatMap; }
    // A longer map that was shown up to its newest week stays at its newest week.
    void setHeatMap(const HeatMapValue &heatMap);
    QStringList markedAges() const { return m_markedAges; }
    void setMarkedAges(const QStringList &ages);
    int windowWeeks() const { return windowSize(); }
    void setWindowWeeks(int weeks) { setWindowSize(weeks); }
    int bandCount() const { return int(m_heatMap.map().ages.size()); }
    QVariant maximumRate() const { return m_maximumRate ? QVariant(*m_maximumRate) : QVariant(); }
    int currentWeek() const { return currentColumn() < 0 ? -1 : count() - 1 - currentColumn(); }
    int currentBand() const { return currentColumn() < 0 ? -1 : m_currentBand; }
    QString currentAge() const;
    QString currentWeekEnding() const;
    QString currentPartialStart() const;
    QString currentCases() const;
    QString currentRate() const;
    QString legendTitle() const { return m_legendTitle; }
    void setLegendTitle(const QString &title);
    QString emptyLabel() const { return m_emptyLabel; }
    void setEmptyLabel(const QString &label);
    QFont font() const { return m_font; }
    void setFont(const QFont &font);
    QColor textColor() const { return m_textColor; }
    void setTextColor(const QColor &color);
    QColor emptyColor() const { return m_emptyColor; }
    void setEmptyColor(const QColor &color);
    QColor cursorColor() const { return m_cursorColor; }
    void setCursorColor(const QColor &color);
    QColor markColor() const { return m_markColor; }
    void setMarkColor(const QColor &color);

    // Makes the cell of `week` (0 = newest) and `band` current, scrolling it into view; a week of
    // -1 clears the current cell.
    Q_INVOKABLE void setCurrent(int week, int band);
    // The week (0 = newest) drawn at `x`, or -1 outside the drawn cells.
    Q_INVOKABLE int weekAt(double x) const;
    // The band drawn at `y`, or -1 outside the rows.
    Q_INVOKABLE int bandAt(double y) const;
    // The centre of the cell of `week` and `band` in the item's coordinates (for tests and tools).
    Q_INVOKABLE QPointF cellCentre(int week, int band) const;

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void heatMapChanged();
    void markedAgesChanged();
    void appearanceChanged();

protected:
    // The cells' area: right of the band labels, above the date axis and the legend.
    QRectF plotArea() const override;
    // Keeps the current band; a first pick takes the first marked band.
    void pickColumn(int column) override;
    void pickAt(QPointF position) override;
    // Up and Down move between bands, the other keys as in any date window chart.
    void keyPressEvent(QKeyEvent *event) override;

private:
    double labelWidth() const;
    double rowHeight() const;
    double rowGap() const;
    // The cell of the `shownColumn`th shown week and `band`, on whole pixels.
    QRectF cellRect(int shownColumn, int band) const;
    void paintBandLabels(QPainter *painter) const;
    void paintCells(QPainter *painter) const;
    void paintCurrentCell(QPainter *painter) const;
    void paintDateAxis(QPainter *painter) const;
    void paintLegend(QPainter *painter) const;
    // The band that the keys start in: the first marked one, else the first.
    int startBand() const;
    const series::AgeWeekCell *currentCell() const;
    void updateImplicitSize();

    HeatMapValue m_heatMap;
    std::optional<double> m_maximumRate;
    QStringList m_markedAges;
    // Meaningful while a week is current.
    int m_currentBand = -1;
    QString m_legendTitle;
    QString m_emptyLabel;
    QFont m_font;
    QColor m_textColor = QColor(0x20, 0x20, 0x20);
    QColor m_emptyColor = QColor(0xc7, 0xc7, 0xcc);
    QColor m_cursorColor = QColor(0x1a, 0x66, 0xcc);
    QColor m_markColor = QColor(0x1a, 0x66, 0xcc);
};

} // namespace tessaly::ui
