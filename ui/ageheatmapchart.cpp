// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/ageheatmapchart.h"

#include "ages/ageoptions.h"
#include "ui/casecounttext.h"
#include "ui/colorscale.h"
#include "ui/numberformat.h"

#include <QDate>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QLocale>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>

namespace tessaly::ui {

namespace {

// Evenly spaced stops of the viridis scale: perceptually uniform and readable in grey and by
// the common colour vision deficiencies.
const series::AgeHeatMap &emptyMap()
{
    // A local static lives until the program ends, so map() can return a reference to it.
    static const series::AgeHeatMap empty;
    return empty;
}

// A missing rate, NaN and infinity all count as no rate. The search for the maximum and the
// painting share this test, so such a value neither spoils the scale nor reaches the colours.
bool hasRate(const series::AgeWeekCell &cell)
{
    return cell.rate && std::isfinite(*cell.rate);
}

QFont smallerFont(const QFont &font)
{
    QFont smaller = font;
    // A font sized in pixels reports a negative point size and is returned at its own size.
    if (font.pointSizeF() > 0)
        smaller.setPointSizeF(font.pointSizeF() * 0.85);
    return smaller;
}

QFont boldFont(const QFont &font)
{
    QFont bold = font;
    bold.setBold(true);
    return bold;
}

constexpr double kMarkWidth = 3;
constexpr double kRightPadding = 8;
constexpr double kLegendBarWidth = 160;

} // namespace

// The map moves into a shared constant, so copies of the value can share it instead of copying
// every week, and none can change it for the others.
HeatMapValue::HeatMapValue(series::AgeHeatMap map) : m_map(std::make_shared<const series::AgeHeatMap>(std::move(map)))
{
}

const series::AgeHeatMap &HeatMapValue::map() const
{
    // A value without a map reads as an empty one, so callers can loop over ages and weeks without
    // a null test.
    return m_map ? *m_map : emptyMap();
}

AgeHeatMapChart::AgeHeatMapChart(QQuickItem *parent) : DateWindowChart(52, parent)
{
    updateImplicitSize();
}

void AgeHeatMapChart::setHeatMap(const HeatMapValue &heatMap)
{
    if (heatMap == m_heatMap)
        return;
    m_heatMap = heatMap;
    // Starts as none, not as 0: the legend then shows a dash for a map without rates but a number
    // for one whose rates are all 0. The maximum is taken over all weeks, not only the shown ones,
    // so a colour keeps its meaning while the window moves.
    m_maximumRate.reset();
    for (const auto &week : m_heatMap.map().weeks) {
        for (const auto &cell : week.cells) {
            if (hasRate(cell))
                m_maximumRate = std::max(m_maximumRate.value_or(0.0), *cell.rate);
        }
    }
    // The current cell keeps its week counted from the newest, which stays the newest after an
    // import; a week or band that is gone clears it.
    takeColumns(m_heatMap.weekCount(), KeepCurrent::FromNewest);
    // takeColumns() settles the week; the band is known only to this class and is checked here
    // against the new map.
    if (m_currentBand >= bandCount())
        dropCurrent();
    Q_EMIT heatMapChanged();
    refreshView();
    Q_EMIT currentChanged();
}

void AgeHeatMapChart::setMarkedAges(const QStringList &ages)
{
    if (ages == m_markedAges)
        return;
    m_markedAges = ages;
    update();
    Q_EMIT markedAgesChanged();
}

// Weeks count back from the newest, which is 0, while the base class counts columns from the
// oldest at the left; this method takes the first and hands on the second.
void AgeHeatMapChart::setCurrent(int week, int band)
{
    // A negative week or an empty map clears the current cell, and both numbers become -1
    // together. Otherwise each is clamped, so a step past the edge stays on it.
    if (count() == 0 || bandCount() == 0 || week < 0) {
        week = -1;
        band = -1;
    } else {
        week = std::clamp(week, 0, count() - 1);
        band = std::clamp(band, 0, bandCount() - 1);
    }
    if (week == currentWeek() && band == currentBand())
        return;
    // Stored before setCurrentColumn() is called, so whatever answers the change of column already
    // finds the new band.
    m_currentBand = band;
    // With 100 weeks, week 0 is column 99 and week 99 is column 0.
    const int column = week < 0 ? -1 : count() - 1 - week;
    // A change of week goes out through setCurrentColumn(); only a move between bands of the same
    // week, where the column stays, is repainted and signalled here.
    if (column != currentColumn()) {
        setCurrentColumn(column);
        return;
    }
    update();
    Q_EMIT currentChanged();
}

// Turns a column into a cell: the band stays if a cell was current, else startBand() chooses it. A
// negative column clears the current cell.
void AgeHeatMapChart::pickColumn(int column)
{
    if (column < 0)
        setCurrent(-1, -1);
    else
        setCurrent(count() - 1 - column, currentWeek() >= 0 ? m_currentBand : startBand());
}

void AgeHeatMapChart::pickAt(QPointF position)
{
    const int week = weekAt(position.x());
    const int band = bandAt(position.y());
    // A position outside the grid, such as on the labels or the legend, leaves the current cell as
    // it was.
    if (week >= 0 && band >= 0)
        setCurrent(week, band);
}

// Returns the first marked band in the map's order, whatever the order of the marked ages, or band
// 0 when the map has none of them.
int AgeHeatMapChart::startBand() const
{
    const auto &ages = m_heatMap.map().ages;
    for (std::size_t k = 0; k < ages.size(); ++k) {
        if (m_markedAges.contains(QString::fromStdString(ages[k])))
            return int(k);
    }
    return 0;
}

// The text getters ask this first and index the map only if it gives a cell, so the range checks
// for week and band stand in one place.
const series::AgeWeekCell *AgeHeatMapChart::currentCell() const
{
    const int week = currentWeek();
    if (week < 0 || week >= count() || m_currentBand < 0 || m_currentBand >= bandCount())
        return nullptr;
    const auto &cells = m_heatMap.map().weeks[std::size_t(week)].cells;
    // A week may hold fewer cells than the map has bands; a band beyond them has no cell.
    return std::size_t(m_currentBand) < cells.size() ? &cells[std::size_t(m_currentBand)] : nullptr;
}

QString AgeHeatMapChart::currentAge() const
{
    return currentCell() ? ages::bandLabel(m_heatMap.map().ages[std::size_t(m_currentBand)]) : QString();
}

QString AgeHeatMapChart::currentWeekEnding() const
{
    return currentCell() ? QString::fromStdString(m_heatMap.map().weeks[std::size_t(currentWeek())].weekEnding)
                         : QString();
}

QString AgeHeatMapChart::currentPartialStart() const
{
    if (!currentCell())
        return {};
    const auto &week = m_heatMap.map().weeks[std::size_t(currentWeek())];
    // A full week has six days between its first and last date, as from the 1st to the 7th. From
    // the 3rd to the 7th there are four, so the first date is returned; a full week or an
    // unreadable date gives an empty text.
    const QDate end = QDate::fromString(QString::fromStdString(week.weekEnding), Qt::ISODate);
    const QDate first = QDate::fromString(QString::fromStdString(week.firstDate), Qt::ISODate);
    return end.isValid() && first.isValid() && first.daysTo(end) < 6 ? QString::fromStdString(week.firstDate)
                                                                     : QString();
}

QString AgeHeatMapChart::currentCases() const
{
    const auto *cell = currentCell();
    return cell ? caseCountText(cell->cases) : QString();
}

QString AgeHeatMapChart::currentRate() const
{
    const auto *cell = currentCell();
    return cell ? rateText(cell->rate) : QString();
}

void AgeHeatMapChart::setLegendTitle(const QString &title)
{
    if (title == m_legendTitle)
        return;
    m_legendTitle = title;
    update();
    Q_EMIT appearanceChanged();
}

void AgeHeatMapChart::setEmptyLabel(const QString &label)
{
    if (label == m_emptyLabel)
        return;
    m_emptyLabel = label;
    update();
    Q_EMIT appearanceChanged();
}

void AgeHeatMapChart::setFont(const QFont &font)
{
    if (font == m_font)
        return;
    m_font = font;
    // Margins and row height follow from the font, so the size and the view are worked out again,
    // where a change of colour needs only a repaint.
    updateImplicitSize();
    refreshView();
    Q_EMIT appearanceChanged();
}

void AgeHeatMapChart::setTextColor(const QColor &color)
{
    if (color == m_textColor)
        return;
    m_textColor = color;
    update();
    Q_EMIT appearanceChanged();
}

void AgeHeatMapChart::setEmptyColor(const QColor &color)
{
    if (color == m_emptyColor)
        return;
    m_emptyColor = color;
    update();
    Q_EMIT appearanceChanged();
}

void AgeHeatMapChart::setCursorColor(const QColor &color)
{
    if (color == m_cursorColor)
        return;
    m_cursorColor = color;
    update();
    Q_EMIT appearanceChanged();
}

void AgeHeatMapChart::setMarkColor(const QColor &color)
{
    if (color == m_markColor)
        return;
    m_markColor = color;
    update();
    Q_EMIT appearanceChanged();
}

void AgeHeatMapChart::updateImplicitSize()
{
    const QFontMetricsF metrics(m_font);
    const QFontMetricsF small(smallerFont(m_font));
    // Nineteen rows a small line high, the date axis and the legend.
    const double rows = 19 * std::ceil(small.height() + 1);
    // The two heights added to the rows must stay the same as `below` in plotArea(), or the grid
    // would not get the height planned for it.
    setImplicitHeight(rows + std::ceil(small.height() + 6) + std::ceil(metrics.height() + 12));
    setImplicitWidth(labelWidth() + 300 + kRightPadding);
}

double AgeHeatMapChart::labelWidth() const
{
    // Measured in bold, the form of a marked label, so that marking an age does not shift the
    // grid. The sample text keeps a least width while the map is empty.
    const QFontMetricsF bold(boldFont(smallerFont(m_font)));
    double widest = bold.horizontalAdvance(QStringLiteral("00_00"));
    for (const auto &age : m_heatMap.map().ages)
        widest = std::max(widest, bold.horizontalAdvance(ages::bandLabel(age)));
    return std::ceil(widest + kMarkWidth + 12);
}

QRectF AgeHeatMapChart::plotArea() const
{
    const QFontMetricsF metrics(m_font);
    const QFontMetricsF small(smallerFont(m_font));
    const double below = std::ceil(small.height() + 6) + std::ceil(metrics.height() + 12);
    const double left = labelWidth();
    // An item smaller than its margins gets an area of size 0, not a negative one.
    return QRectF(left, 0, std::max(0.0, width() - left - kRightPadding), std::max(0.0, height() - below));
}

double AgeHeatMapChart::rowHeight() const
{
    // Without bands the height is 0 instead of a division by zero, and bandAt() tests for that.
    return bandCount() > 0 ? plotArea().height() / bandCount() : 0;
}

int AgeHeatMapChart::weekAt(double x) const
{
    const int column = columnAt(x);
    return column < 0 ? -1 : count() - 1 - column;
}

int AgeHeatMapChart::bandAt(double y) const
{
    const QRectF grid = plotArea();
    const double row = rowHeight();
    if (row <= 0 || y < grid.top() || y >= grid.bottom())
        return -1;
    // With rows 12 high, 30 below the top gives int(2.5), so band 2. The min() catches a quotient
    // that rounds up to the band count just above the bottom edge.
    return std::min(bandCount() - 1, int((y - grid.top()) / row));
}

QPointF AgeHeatMapChart::cellCentre(int week, int band) const
{
    return QPointF(columnCentre(count() - 1 - week), plotArea().top() + (band + 0.5) * rowHeight());
}

void AgeHeatMapChart::paint(QPainter *painter)
{
    paintBandLabels(painter);
    paintCells(painter);
    // Drawn after the cells, since the ring reaches over the neighbours and they would cover it.
    paintCurrentCell(painter);
    paintDateAxis(painter);
    paintLegend(painter);
}

double AgeHeatMapChart::rowGap() const
{
    // A pixel between rows when they are tall enough to spare it.
    return rowHeight() >= 8 ? 1 : 0;
}

QRectF AgeHeatMapChart::cellRect(int shownColumn, int band) const
{
    // Snapped to whole pixels so that neighbours meet without seams.
    const QRectF grid = plotArea();
    const double column = slotWidth();
    const double row = rowHeight();
    // Each edge is rounded from its own index, so a cell's right edge and the next one's left edge
    // come from the same sum. From 50 with slots 7.4 wide, column 0 runs from 50 to 57 and column
    // 1 from 57 to 65.
    const double x0 = std::round(grid.left() + shownColumn * column);
    const double x1 = std::round(grid.left() + (shownColumn + 1) * column);
    const double y0 = std::round(grid.top() + band * row);
    const double y1 = std::round(grid.top() + (band + 1) * row) - rowGap();
    return QRectF(QPointF(x0, y0), QPointF(x1, y1));
}

void AgeHeatMapChart::paintBandLabels(QPainter *painter) const
{
    // Band labels, the marked ones in bold behind a bar.
    const auto &map = m_heatMap.map();
    const QRectF grid = plotArea();
    const double row = rowHeight();
    const QFont label = smallerFont(m_font);
    const QFont bold = boldFont(label);
    for (int band = 0; band < bandCount(); ++band) {
        const QString age = QString::fromStdString(map.ages[std::size_t(band)]);
        const bool marked = m_markedAges.contains(age);
        // Codes mark the bands; people read their ranges.
        const QRectF line(0, grid.top() + band * row, grid.left() - 6, row);
        if (marked)
            painter->fillRect(QRectF(0, line.top() + 1, kMarkWidth, std::max(1.0, row - 2)), m_markColor);
        painter->setFont(marked ? bold : label);
        painter->setPen(m_textColor);
        painter->drawText(line, Qt::AlignRight | Qt::AlignVCenter, ages::bandLabel(age.toStdString()));
    }
}

void AgeHeatMapChart::paintCells(QPainter *painter) const
{
    // Cells of the shown weeks only.
    const auto &map = m_heatMap.map();
    const int first = firstShown();
    // With no rate above 0 the divisor is 1, so a map of zeros takes the colour for 0 instead of
    // dividing 0 by 0.
    const double top = m_maximumRate && *m_maximumRate > 0 ? *m_maximumRate : 1.0;
    const QBrush hatch(m_emptyColor, Qt::BDiagPattern);
    for (int i = 0; i < shownCount(); ++i) {
        // Columns run from old to new and the weeks from new to old. With 100 weeks and 48 as the
        // first shown column, i = 0 reads week 51.
        const auto &week = map.weeks[std::size_t(count() - 1 - (first + i))];
        // Bands that a week does not hold stay unpainted, while a cell that is there without a
        // rate is hatched, so it cannot be read as a rate of 0.
        for (int band = 0; band < bandCount() && std::size_t(band) < week.cells.size(); ++band) {
            const auto &value = week.cells[std::size_t(band)];
            if (hasRate(value))
                painter->fillRect(cellRect(i, band), sequentialColor(*value.rate / top));
            else
                painter->fillRect(cellRect(i, band), hatch);
        }
    }
}

void AgeHeatMapChart::paintCurrentCell(QPainter *painter) const
{
    const int current = currentColumn();
    const int first = firstShown();
    // The current cell may lie outside the shown window, where its rectangle would fall beside the
    // grid.
    if (current < first || current >= first + shownCount() || m_currentBand < 0)
        return;
    // A white ring inside one of the cursor colour, seen on either end of the scale.
    const QRectF cell = cellRect(current - first, m_currentBand);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(m_cursorColor, 1));
    painter->drawRect(cell.adjusted(-2.5, -2.5, 1.5, 1.5));
    painter->setPen(QPen(Qt::white, 2));
    painter->drawRect(cell.adjusted(-1, -1, 0, 0));
}

void AgeHeatMapChart::paintDateAxis(QPainter *painter) const
{
    // Month starts under their week, every so many months that the labels do not meet.
    const auto &map = m_heatMap.map();
    const QRectF grid = plotArea();
    const int first = firstShown();
    const double column = slotWidth();
    const QFontMetricsF small(smallerFont(m_font));
    painter->setFont(smallerFont(m_font));
    const QLocale locale;
    const double spacing = small.horizontalAdvance(QStringLiteral("MMM 0000")) + 16;
    // A month is about 4.35 weeks, so the first argument is its width: columns 6 wide give about
    // 26, which is then weighed against the room a label needs.
    const int stride = monthStride(column * 4.35, spacing);
    QDate previous;
    double lastLabelEnd = -1e9;
    for (int i = 0; i < shownCount(); ++i) {
        const auto &week = map.weeks[std::size_t(count() - 1 - (first + i))];
        const QDate date = QDate::fromString(QString::fromStdString(week.weekEnding), Qt::ISODate);
        if (!date.isValid())
            continue;
        // The first dated week in the window has none before it to compare with, so it gets no
        // label, even if it does begin a month.
        const bool monthStart = previous.isValid() && previous.month() != date.month();
        // Updated before the stride test, so a month that gets no label still counts as seen and
        // its later weeks are not taken for new starts.
        previous = date;
        if (!monthStart || !onMonthStride(date, stride))
            continue;
        const QString label = locale.toString(date, QStringLiteral("MMM yyyy"));
        // The half pixel puts a thin vertical line on the middle of one pixel column instead of
        // across two.
        const double x = std::floor(grid.left() + (i + 0.5) * column) + 0.5;
        const double labelWidth = small.horizontalAdvance(label);
        const double left = std::clamp(x - labelWidth / 2, grid.left(), width() - labelWidth);
        // Pulling a label inside the edges can bring it close to its neighbour despite the stride;
        // one nearer than 8 is left out together with its tick.
        if (left < lastLabelEnd + 8)
            continue;
        lastLabelEnd = left + labelWidth;
        painter->setPen(m_textColor);
        painter->drawLine(QPointF(x, grid.bottom()), QPointF(x, grid.bottom() + 4));
        painter->drawText(QPointF(left, grid.bottom() + 5 + small.ascent()), label);
    }
}

void AgeHeatMapChart::paintLegend(QPainter *painter) const
{
    // The title, then the scale from 0 to the highest rate of the map, then the sign of a cell
    // without a rate.
    const QRectF grid = plotArea();
    const QFontMetricsF metrics(m_font);
    const QFontMetricsF small(smallerFont(m_font));
    // The first two terms repeat the height kept for the date axis in plotArea(), so the legend
    // starts clear of the month labels.
    const double legendTop = grid.bottom() + std::ceil(small.height() + 6) + 6;
    const double lineHeight = metrics.height();
    painter->setFont(m_font);
    painter->setPen(m_textColor);
    double x = grid.left();
    if (!m_legendTitle.isEmpty()) {
        painter->drawText(QPointF(x, legendTop + metrics.ascent()), m_legendTitle);
        x += metrics.horizontalAdvance(m_legendTitle) + 12;
    }
    const QString low = QStringLiteral("0");
    const QString high = m_maximumRate ? rateText(m_maximumRate) : QStringLiteral("-");
    painter->drawText(QPointF(x, legendTop + metrics.ascent()), low);
    x += metrics.horizontalAdvance(low) + 6;
    // The bar takes the room left before the high figure, between 40 and kLegendBarWidth. At x =
    // 100 in a width of 300, with a figure 54 wide, it is 300 - 100 - 54 - 6 = 140. In a narrow
    // item the lower limit wins and the legend runs past the right edge.
    const double barWidth =
        std::max(40.0, std::min(kLegendBarWidth, width() - x - metrics.horizontalAdvance(high) - 6));
    QLinearGradient gradient(QPointF(x, 0), QPointF(x + barWidth, 0));
    gradient.setStops(sequentialStops());
    const QRectF bar(x, legendTop + 2, barWidth, std::max(4.0, lineHeight - 4));
    painter->fillRect(bar, gradient);
    x += barWidth + 6;
    painter->drawText(QPointF(x, legendTop + metrics.ascent()), high);
    x += metrics.horizontalAdvance(high) + 18;
    const QRectF sample(x, legendTop + 2, lineHeight - 4, std::max(4.0, lineHeight - 4));
    painter->fillRect(sample, QBrush(m_emptyColor, Qt::BDiagPattern));
    painter->setPen(m_emptyColor);
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(sample);
    painter->setPen(m_textColor);
    painter->drawText(QPointF(sample.right() + 6, legendTop + metrics.ascent()), m_emptyLabel);
}

void AgeHeatMapChart::keyPressEvent(QKeyEvent *event)
{
    if (bandCount() == 0) {
        event->ignore();
        return;
    }
    // Band 0 is the top row, so Up lowers the band and Down raises it.
    const int step = event->key() == Qt::Key_Up ? -1 : event->key() == Qt::Key_Down ? 1 : 0;
    // Keys that do not change the band go to the base class, as do Up and Down when there are no
    // weeks.
    if (step == 0 || count() == 0) {
        DateWindowChart::keyPressEvent(event);
        return;
    }
    // Without a current cell the keys start at the newest shown week, in the first marked band.
    if (currentWeek() < 0)
        pickColumn(firstShown() + shownCount() - 1);
    else
        setCurrent(currentWeek(), m_currentBand + step);
}

} // namespace tessaly::ui
