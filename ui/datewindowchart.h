// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "series/dateseries.h"

#include <QDate>
#include <QList>
#include <QPainterPath>
#include <QQuickPaintedItem>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <cmath>
#include <optional>
#include <vector>

namespace tessaly::ui {

// A mark on one of a chart's axes: where it sits (in the chart item's own coordinates) and its text.
struct ChartTick {
    Q_GADGET
    QML_VALUE_TYPE(chartTick)
    Q_PROPERTY(double position MEMBER position CONSTANT)
    Q_PROPERTY(QString label MEMBER label CONSTANT)

public:
    double position = 0;
    QString label;

    friend bool operator==(const ChartTick &, const ChartTick &) = default;
};

// The ticks as a list that QML reads.
QVariantList tickList(const QList<ChartTick> &ticks);

// The scale of a value axis: four equal steps of a round size from 0 up to at least `maximum`.
struct ValueScale {
    double step = 1;
    double top() const { return 4 * step; }
};
ValueScale valueScale(double maximum);
// The five levels of `scale` on an axis `height` high (0 at the bottom), each with its label.
QList<ChartTick> valueTicks(const ValueScale &scale, double height);

// How many months lie between month labels that are at least `minimumSpacing` apart when a
// month is `monthWidth` wide: 1, 2, 3, 6 or 12.
int monthStride(double monthWidth, double minimumSpacing);
// Whether the month of `date` is one of those labelled every `stride` months (January always is).
bool onMonthStride(const QDate &date, int stride);

// Where the date axis is labelled, for the days [first, first + count) of `days` drawn in slots of
// `slotWidth`: month starts (every 1, 2, 3, 6 or 12 months) or, for short spans, Mondays, whichever
// leaves at least `minimumSpacing` between labels. Positions are slot centres from 0.
QList<ChartTick> dateTicks(const std::vector<series::DateCaseValue> &days, int first, int count, double slotWidth,
                           double minimumSpacing);

// A chart of dated columns, oldest first, of which a window of the newest is shown at first. The
// user moves the window with a drag, the wheel or the keys, and picks a column (the current one)
// with the pointer or the arrow keys: Left and Right step, Page Up and Page Down move a window's
// width, Home and End go to the oldest and newest, Escape lets go. A column picked by the pointer
// goes when the pointer leaves, one picked with the keys stays. The current column is kept in view.
// A derived chart gives the data (through takeColumns()), paints it and names the current
// column's figures. It names this base in full, tessaly::ui::DateWindowChart: Qt 6.4's QML type
// registrar does not find a base class named relative to the namespace, and QML tools would then
// not see the properties declared here.
class DateWindowChart : public QQuickPaintedItem {
    Q_OBJECT
    QML_ANONYMOUS
    // The first shown column; columns count from the oldest (0) to the newest.
    Q_PROPERTY(int firstShown READ firstShown WRITE setFirstShown NOTIFY viewChanged)
    Q_PROPERTY(int shownCount READ shownCount NOTIFY viewChanged)

public:
    int firstShown() const { return m_first; }
    void setFirstShown(int first);
    int shownCount() const;
    int count() const { return m_count; }
    // How many columns are shown at once; 0 shows every column.
    int windowSize() const { return m_windowSize; }
    // The window keeps its newest column where it was; a current column that leaves it goes.
    void setWindowSize(int columns);

Q_SIGNALS:
    // The shown columns, their width or their scales changed.
    void viewChanged();
    // The current column, its figures or its place changed.
    void currentChanged();

protected:
    DateWindowChart(int windowSize, QQuickItem *parent);

    // Where the current column stays when new data comes: at the same column counted from the
    // oldest (the newest stays the newest), or at the same distance from the newest.
    enum class KeepCurrent { FromOldest, FromNewest };
    // Takes new data of `count` columns: a window that showed the newest column shows the newest
    // again, another stays where it was as far as the new count allows. Emits nothing.
    void takeColumns(int count, KeepCurrent keep);

    // The area that the shown columns share out, in the item's coordinates; the whole item unless
    // a chart draws labels beside its columns.
    virtual QRectF plotArea() const { return boundingRect(); }
    double slotWidth() const;
    // The column drawn at `x`, or -1 outside the drawn columns.
    int columnAt(double x) const;
    // The middle of `column`'s slot, from the item's left.
    double columnCentre(int column) const;

    // The current column, -1 for none.
    int currentColumn() const { return m_current; }
    // Makes `column` current (-1 for none), scrolling it into view.
    void setCurrentColumn(int column);
    // Clears the current column without telling (for changes that tell afterwards).
    void dropCurrent() { m_current = -1; }
    // Picks `column` (-1 lets go) in answer to the user; a chart whose current holds more than
    // its column chooses the rest.
    virtual void pickColumn(int column) { setCurrentColumn(column); }
    // Picks what is drawn at `position`, if anything.
    virtual void pickAt(QPointF position);

    // Called whenever the shown columns or their width change, before the item redraws: a chart
    // recomputes its scales and ticks here.
    virtual void updateScales() {}
    // Updates the scales, redraws and tells.
    void refreshView();

    // Helpers for a chart that plots values over its whole item.
    // The five grid lines of a value scale, on whole pixels.
    void paintLevels(QPainter *painter, const QColor &color) const;
    // A vertical line through the current column, if shown.
    void paintCursor(QPainter *painter, const QColor &color) const;
    // A line through the middle of each shown column at `valueAt(column)` of `scale`, broken where
    // a column has no finite value.
    template <typename ValueAt> QPainterPath linePath(ValueAt valueAt, const ValueScale &scale) const;

    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void keyPressEvent(QKeyEvent *event) override;
    void hoverMoveEvent(QHoverEvent *event) override;
    void hoverLeaveEvent(QHoverEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    int m_count = 0;
    int m_windowSize;
    int m_first = 0;
    int m_current = -1;
    double m_dragX = 0;
    int m_dragFirst = 0;
    bool m_dragging = false;
    double m_wheelRest = 0;
};

template <typename ValueAt> QPainterPath DateWindowChart::linePath(ValueAt valueAt, const ValueScale &scale) const
{
    QPainterPath path;
    const double left = plotArea().left();
    const double slot = slotWidth();
    const double h = height();
    bool drawing = false;
    for (int column = m_first; column < m_first + shownCount(); ++column) {
        const std::optional<double> value = valueAt(column);
        if (!value || !std::isfinite(*value)) {
            drawing = false;
            continue;
        }
        const QPointF point(left + (column - m_first + 0.5) * slot, h - *value / scale.top() * h);
        if (drawing)
            path.lineTo(point);
        else
            path.moveTo(point);
        drawing = true;
    }
    return path;
}

} // namespace tessaly::ui
