// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/serieschart.h"

#include "ui/numberformat.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace tessaly::ui {

namespace {

// Draws daily cases as bars and rates as lines over the window of days that the DayChart base
// reports, and gives the current day's figures as text. ChartSeries shares one constant vector
// between its copies, and a default one falls back to a static empty vector, so days() always has
// something to refer to. setSeries() and setEnglandRates() store their data and then call the
// base. updateScales() measures the shown days and sets m_caseScale, which paint() uses to size
// the bars.
const std::vector<series::DateCaseValue> &emptyDays()
{
    static const std::vector<series::DateCaseValue> empty;
    return empty;
}

// A rate may be absent, and a present one may still be NaN or infinite; neither may reach the
// maximum that sets the rate axis.
bool finiteRate(const series::DateCaseValue &day)
{
    return day.lastWeekCaseRate && std::isfinite(*day.lastWeekCaseRate);
}

} // namespace

ChartSeries::ChartSeries(std::vector<series::DateCaseValue> days)
    : m_days(std::make_shared<const std::vector<series::DateCaseValue>>(std::move(days)))
{
}

// The reference stays valid only while some ChartSeries still holds these days.
const std::vector<series::DateCaseValue> &ChartSeries::days() const
{
    return m_days ? *m_days : emptyDays();
}

SeriesChart::SeriesChart(QQuickItem *parent) : DayChart(parent) {}

void SeriesChart::setSeries(const ChartSeries &series)
{
    if (series == m_series)
        return;
    // Stored before the base is told the new count, because dayDate() and updateScales() read the
    // days from m_series.
    m_series = series;
    takeDays(m_series.count());
}

void SeriesChart::setEnglandRates(const QList<double> &rates)
{
    // NaN does not equal itself, so a separately built list with gaps counts as changed even when
    // its figures are the same.
    if (rates == m_englandRates)
        return;
    m_englandRates = rates;
    Q_EMIT englandRatesChanged();
    // The rate axis reaches England's highest shown rate too.
    refreshView();
    // The current day has not moved, but currentEnglandRate is announced through this signal and
    // its text may differ now.
    Q_EMIT currentChanged();
}

std::optional<double> SeriesChart::englandRate(int column) const
{
    // The rates are set apart from the series and may differ in length. With 5 rates for 7 days,
    // columns 5 and 6 simply have no rate.
    if (column < 0 || column >= int(m_englandRates.size()) || column >= count())
        return std::nullopt;
    const double rate = m_englandRates[column];
    return std::isfinite(rate) ? std::optional(rate) : std::nullopt;
}

QString SeriesChart::currentEnglandRate() const
{
    // Without an England line the text is empty; with one, a day lacking a rate still goes through
    // rateText(), which gets an empty optional.
    if (m_englandRates.isEmpty() || currentColumn() < 0)
        return {};
    return rateText(englandRate(currentColumn()));
}

const series::DateCaseValue *SeriesChart::currentDay() const
{
    const int current = currentColumn();
    // The pointer leads into m_series, so it must not be kept across a setSeries().
    if (current < 0 || current >= count())
        return nullptr;
    return &m_series.days()[std::size_t(current)];
}

double SeriesChart::currentX() const
{
    return currentColumn() < 0 ? -1 : columnCentre(currentColumn());
}

QString SeriesChart::currentCases() const
{
    const auto *day = currentDay();
    return day ? countText(day->cases) : QString();
}

QString SeriesChart::currentWeekCases() const
{
    const auto *day = currentDay();
    return day ? countText(day->lastWeekCases) : QString();
}

QString SeriesChart::currentRate() const
{
    const auto *day = currentDay();
    return day ? rateText(day->lastWeekCaseRate) : QString();
}

QVariantList SeriesChart::caseTickList() const
{
    return tickList(valueTicks(m_caseScale, height()));
}

void SeriesChart::updateScales()
{
    const auto &days = m_series.days();
    const int first = firstShown();
    const int shown = shownCount();
    double maxCases = 0;
    // Stays empty when no shown day has a rate, which differs from a highest rate of 0.
    std::optional<double> maxRate;
    // Only the window is measured, so the axes follow what is in view: first 10 and shown 7 cover
    // days 10 to 16.
    for (int i = first; i < first + shown; ++i) {
        const auto &day = days[std::size_t(i)];
        maxCases = std::max(maxCases, double(day.cases));
        if (finiteRate(day))
            maxRate = std::max(maxRate.value_or(0.0), *day.lastWeekCaseRate);
        if (const auto england = englandRate(i))
            maxRate = std::max(maxRate.value_or(0.0), *england);
    }
    m_caseScale = valueScale(maxCases);
    setDayScales(maxRate, days);
}

void SeriesChart::paint(QPainter *painter)
{
    const auto &days = m_series.days();
    const int first = firstShown();
    const int shown = shownCount();
    const double h = height();
    const double slot = slotWidth();

    paintGrid(painter);

    // Bars: the daily cases, a gap between bars when there is room for one.
    painter->setPen(Qt::NoPen);
    painter->setBrush(m_barColor);
    // A slot 10 wide leaves a gap of 2 and a bar of 8; a slot of 4 gets the minimum gap of 1, and
    // below 4 the bars touch.
    const double gap = slot >= 4 ? std::max(1.0, slot * 0.2) : 0.0;
    for (int i = 0; i < shown; ++i) {
        const double cases = double(days[std::size_t(first + i)].cases);
        if (cases <= 0)
            continue;
        // y grows downwards, so the bar hangs from `top` to the bottom edge: 25 cases on a scale
        // up to 100 in a height of 200 give a top of 150.
        const double top = h - cases / m_caseScale.top() * h;
        painter->drawRect(QRectF(QPointF(i * slot + gap / 2, top), QPointF((i + 1) * slot - gap / 2, h)));
    }

    // Line: the seven-day rate through the middle of each day, broken where a day has no rate.
    if (const auto &rateScale = this->rateScale()) {
        // The column passed in counts from the start of the series, unlike `i` in the bar loop,
        // which counts from the first shown day.
        const QPainterPath path =
            linePath([&days](int column) { return days[std::size_t(column)].lastWeekCaseRate; }, *rateScale);
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->setBrush(Qt::NoBrush);
        if (!m_englandRates.isEmpty()) {
            // England under the area's line: dashed, so it reads apart without colour too.
            QPen englandPen(m_englandColor, 2, Qt::DashLine, Qt::FlatCap, Qt::RoundJoin);
            // Dash lengths are in units of the pen width, so at width 2 this draws 8 and skips 6.
            englandPen.setDashPattern({4, 3});
            painter->setPen(englandPen);
            painter->drawPath(linePath([this](int column) { return englandRate(column); }, *rateScale));
        }
        painter->setPen(QPen(m_lineColor, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter->drawPath(path);
        painter->setRenderHint(QPainter::Antialiasing, false);
    }

    paintCursor(painter);
}

} // namespace tessaly::ui
