// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/datewindowchart.h"

#include <QLocale>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace tessaly::ui {

namespace {

// An axis label: whole numbers when the step is whole, else as many decimals as the step needs.
QString axisText(double value, double step)
{
    const int decimals = step >= 1 ? 0 : std::min(3, int(std::ceil(-std::log10(step))));
    return QString::number(value, 'f', decimals);
}

} // namespace

QVariantList tickList(const QList<ChartTick> &ticks)
{
    QVariantList out;
    out.reserve(ticks.size());
    for (const ChartTick &tick : ticks)
        out.append(QVariant::fromValue(tick));
    return out;
}

QList<ChartTick> valueTicks(const ValueScale &scale, double height)
{
    QList<ChartTick> ticks;
    // Five ticks, from zero up to four steps. Positions run downwards from the top, so value 0
    // lands at the full height and scale.top() at 0.
    for (int k = 0; k <= 4; ++k) {
        const double value = k * scale.step;
        ticks.append(ChartTick{height - value / scale.top() * height, axisText(value, scale.step)});
    }
    return ticks;
}

ValueScale valueScale(double maximum)
{
    // Written as a negated comparison so that NaN is caught along with zero and negative values;
    // none of them has a usable logarithm.
    if (!(maximum > 0) || !std::isfinite(maximum))
        return ValueScale{1};
    // Picks the smallest round step of which four reach the maximum. For 130, raw is 32.5 and
    // magnitude 10; 10, 20 and 25 are too small, so the step is 50.
    const double raw = maximum / 4;
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    for (double factor : {1.0, 2.0, 2.5, 5.0, 10.0}) {
        if (factor * magnitude >= raw)
            return ValueScale{factor * magnitude};
    }
    // The factor 10 normally fits, so this is left for rounding in the logarithm or the power.
    return ValueScale{10 * magnitude};
}

int monthStride(double monthWidth, double minimumSpacing)
{
    // Every choice divides 12, so the same months are marked each year. Months 20 wide with a
    // spacing of 50 give 3, since 40 is too narrow and 60 fits.
    for (int months : {1, 2, 3, 6, 12}) {
        if (monthWidth * months >= minimumSpacing)
            return months;
    }
    return 12;
}

bool onMonthStride(const QDate &date, int stride)
{
    // Counts months through the years, so marks do not depend on where the window starts. A stride
    // of 3 marks January, April, July and October.
    return (date.year() * 12 + date.month() - 1) % stride == 0;
}

QList<ChartTick> dateTicks(const std::vector<series::DateCaseValue> &days, int first, int count, double slotWidth,
                           double minimumSpacing)
{
    QList<ChartTick> ticks;
    // Only an empty range or width is caught here; the caller must keep first to first + count
    // within the days.
    if (count <= 0 || slotWidth <= 0)
        return ticks;
    const QLocale locale;
    // With a spacing of 60, slots 10 wide give weeks of 70 and weekly labels; slots 5 wide give 35
    // and fall back to months.
    const bool weekly = slotWidth * 7 >= minimumSpacing;
    const int stride = monthStride(slotWidth * 30.4, minimumSpacing);
    QDate previous;
    for (int i = first; i < first + count; ++i) {
        const QDate date = QDate::fromString(QString::fromStdString(days[std::size_t(i)].date), Qt::ISODate);
        // An unreadable date gets no tick, but still takes up its slot.
        if (!date.isValid())
            continue;
        bool marked = false;
        QString label;
        if (weekly) {
            // A gap of over a week may hide a Monday, so the first date after it is marked too.
            marked = date.dayOfWeek() == Qt::Monday || (previous.isValid() && previous.daysTo(date) > 7);
            label = locale.toString(date, QStringLiteral("d MMM"));
        } else {
            // The first date present in a new month counts, even if it is not the 1st. The first
            // date of the range has no predecessor and must be the 1st itself.
            const bool monthStart = previous.isValid() ? previous.month() != date.month() : date.day() == 1;
            marked = monthStart && onMonthStride(date, stride);
            label = locale.toString(date, QStringLiteral("MMM yyyy"));
        }
        if (marked)
            ticks.append(ChartTick{(i - first + 0.5) * slotWidth, label});
        previous = date;
    }
    return ticks;
}

DateWindowChart::DateWindowChart(int windowSize, QQuickItem *parent)
    : QQuickPaintedItem(parent), m_windowSize(windowSize)
{
    setFlag(ItemHasContents);
    setAcceptHoverEvents(true);
    setAcceptedMouseButtons(Qt::LeftButton);
    setActiveFocusOnTab(true);
}

void DateWindowChart::takeColumns(int count, KeepCurrent keep)
{
    // The old count and end position are taken before m_count changes, because shownCount()
    // depends on it. A window at the end follows new data: 30 of 100 columns from 70 move to 77
    // when 107 arrive. Nothing is repainted or signalled here.
    const int oldCount = m_count;
    const bool atEnd = oldCount == 0 || m_first + shownCount() >= oldCount;
    m_count = count;
    const int shown = shownCount();
    m_first = atEnd ? count - shown : std::clamp(m_first, 0, std::max(0, count - shown));
    if (m_current < 0)
        return;
    // The index stays with its column, except that a current newest column moves on to the new
    // newest one. An emptied chart gives -1.
    if (keep == KeepCurrent::FromOldest) {
        if (m_current == oldCount - 1 || m_current >= count)
            m_current = count - 1;
    } else {
        // Keeps the distance from the newest end: column 95 of 100 becomes 102 of 107. A column
        // pushed before the start is dropped.
        m_current += count - oldCount;
        if (m_current < 0)
            m_current = -1;
    }
}

void DateWindowChart::setWindowSize(int columns)
{
    columns = std::max(0, columns);
    if (columns == m_windowSize)
        return;
    // The right edge stays put while the window is resized: columns 40 to 69 cut to 10 become 60
    // to 69. The clamp takes over when a wider window would start before column 0.
    const int end = m_first + shownCount();
    m_windowSize = columns;
    m_first = std::clamp(end - shownCount(), 0, std::max(0, m_count - shownCount()));
    if (m_current >= 0 && (m_current < m_first || m_current >= m_first + shownCount()))
        m_current = -1;
    refreshView();
    // Sent even if the index is unchanged, as the column's place on the screen has moved.
    Q_EMIT currentChanged();
}

void DateWindowChart::setFirstShown(int first)
{
    first = std::clamp(first, 0, std::max(0, m_count - shownCount()));
    if (first == m_first)
        return;
    m_first = first;
    refreshView();
    Q_EMIT currentChanged();
}

int DateWindowChart::shownCount() const
{
    // A window size of 0 shows all columns.
    return m_windowSize > 0 ? std::min(m_windowSize, m_count) : m_count;
}

double DateWindowChart::slotWidth() const
{
    const int shown = shownCount();
    return shown > 0 ? plotArea().width() / shown : 0;
}

int DateWindowChart::columnAt(double x) const
{
    const QRectF area = plotArea();
    const double slot = slotWidth();
    if (slot <= 0 || x < area.left() || x >= area.right())
        return -1;
    // The minimum guards against rounding just inside the right edge. With the area at 40, slots
    // of 10 and m_first 5, x = 67 gives column 7.
    return std::min(m_count - 1, m_first + int((x - area.left()) / slot));
}

double DateWindowChart::columnCentre(int column) const
{
    return plotArea().left() + (column - m_first + 0.5) * slotWidth();
}

void DateWindowChart::setCurrentColumn(int column)
{
    column = m_count == 0 ? -1 : std::clamp(column, -1, m_count - 1);
    if (column == m_current)
        return;
    // Set before any scrolling, since setFirstShown() signals too and its listeners must already
    // find the new column.
    m_current = column;
    // Scrolls only as far as needed: with 30 shown from 10, column 45 makes 16 the first.
    if (column >= 0 && column < m_first)
        setFirstShown(column);
    else if (column >= m_first + shownCount())
        setFirstShown(column - shownCount() + 1);
    update();
    Q_EMIT currentChanged();
}

void DateWindowChart::pickAt(QPointF position)
{
    const int column = columnAt(position.x());
    if (column >= 0)
        pickColumn(column);
}

void DateWindowChart::refreshView()
{
    // The scales come first, so whoever handles viewChanged reads them for the new range.
    updateScales();
    update();
    Q_EMIT viewChanged();
}

void DateWindowChart::paintLevels(QPainter *painter, const QColor &color) const
{
    const double w = width();
    const double h = height();
    painter->setPen(QPen(color, 1));
    for (int k = 0; k <= 4; ++k) {
        // The half pixel centres a line one wide on a single pixel row. The bottom line shifts up
        // instead of down to stay inside: a height of 200 gives 199.5, 150.5, 100.5, 50.5 and 0.5.
        const double y = std::round(h - k * h / 4) + (k == 0 ? -0.5 : 0.5);
        painter->drawLine(QPointF(0, y), QPointF(w, y));
    }
}

void DateWindowChart::paintCursor(QPainter *painter, const QColor &color) const
{
    // Also covers no current column, as -1 lies below any m_first.
    if (m_current < m_first || m_current >= m_first + shownCount())
        return;
    const double x = std::floor(columnCentre(m_current)) + 0.5;
    painter->setPen(QPen(color, 1));
    painter->drawLine(QPointF(x, 0), QPointF(x, height()));
}

void DateWindowChart::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size()) {
        refreshView();
        Q_EMIT currentChanged();
    }
}

void DateWindowChart::keyPressEvent(QKeyEvent *event)
{
    if (m_count == 0) {
        event->ignore();
        return;
    }
    // Without a current column the keys start at the newest shown one.
    const bool picked = m_current >= 0;
    const int start = picked ? m_current : m_first + shownCount() - 1;
    // One column less than the window, so a page step keeps one column in common.
    const int page = std::max(1, shownCount() - 1);
    int target = 0;
    switch (event->key()) {
    case Qt::Key_Left:
        // The first arrow press only picks the newest shown column; moving starts with the second.
        target = picked ? start - 1 : start;
        break;
    case Qt::Key_Right:
        target = picked ? start + 1 : start;
        break;
    case Qt::Key_PageUp:
        target = start - page;
        break;
    case Qt::Key_PageDown:
        target = start + page;
        break;
    case Qt::Key_Home:
        target = 0;
        break;
    case Qt::Key_End:
        target = m_count - 1;
        break;
    case Qt::Key_Escape:
        if (picked) {
            pickColumn(-1);
            return;
        }
        // With nothing to clear, Escape is passed on to the parent items.
        event->ignore();
        return;
    default:
        event->ignore();
        return;
    }
    pickColumn(std::clamp(target, 0, m_count - 1));
}

void DateWindowChart::hoverMoveEvent(QHoverEvent *event)
{
    if (!m_dragging)
        pickAt(event->position());
}

void DateWindowChart::hoverLeaveEvent(QHoverEvent *)
{
    // A column chosen with the keys stays; one picked by the pointer goes with the pointer.
    if (!hasActiveFocus())
        pickColumn(-1);
}

void DateWindowChart::mousePressEvent(QMouseEvent *event)
{
    forceActiveFocus(Qt::MouseFocusReason);
    m_dragging = true;
    m_dragX = event->position().x();
    // Dragging is measured from this start, so rounding in single moves does not add up.
    m_dragFirst = m_first;
    // Keeps an enclosing flickable from taking over the drag.
    setKeepMouseGrab(true);
    event->accept();
}

void DateWindowChart::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging)
        return;
    const double slot = slotWidth();
    // Dragging right shows earlier columns: 32 pixels with slots of 10 lower the first column by
    // 3.
    if (slot > 0)
        setFirstShown(m_dragFirst - int(std::round((event->position().x() - m_dragX) / slot)));
}

void DateWindowChart::mouseReleaseEvent(QMouseEvent *event)
{
    m_dragging = false;
    setKeepMouseGrab(false);
    pickAt(event->position());
}

void DateWindowChart::wheelEvent(QWheelEvent *event)
{
    const QPoint delta = event->angleDelta();
    const int notches = delta.x() != 0 ? delta.x() : delta.y();
    // Ignored when all columns are shown, so that a surrounding view can scroll instead.
    if (shownCount() >= m_count || notches == 0) {
        event->ignore();
        return;
    }
    // A notch (120) moves a tenth of the window; towards the past when the wheel turns up.
    m_wheelRest += -notches / 120.0 * std::max(1, shownCount() / 10);
    // Whole columns move now and the signed fraction waits for later events. With 30 shown, a
    // delta of 20 gives -0.5, so two of them move one column back.
    const int columns = int(m_wheelRest);
    m_wheelRest -= columns;
    setFirstShown(m_first + columns);
    event->accept();
}

} // namespace tessaly::ui
