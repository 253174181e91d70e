// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/comparechart.h"

#include "ui/numberformat.h"

#include <QPainter>
#include <QPainterPath>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <map>

namespace tessaly::ui {

namespace {

// Draws the rates of several areas as lines over one shared date axis. makeCompareData() merges
// the areas' dates and lines up their rates, CompareSeries shares the result unchanged, and
// setSeries() stores it and passes the day count to the base chart. updateScales() derives the
// scale from the shown days, and paint() draws with it. Every line holds exactly one rate slot per
// axis day, which is what lets the other methods index rates by column.
const CompareData &emptyData()
{
    static const CompareData empty;
    return empty;
}

// A missing rate, NaN and infinity all count as no rate.
bool finite(const std::optional<double> &rate)
{
    return rate && std::isfinite(*rate);
}

} // namespace

// With days 1 and 3 for one area and 2 and 3 for another, the axis is 1, 2, 3, and the first
// area's rates are a value, a gap and a value.
CompareData makeCompareData(const series::Comparison &comparison)
{
    CompareData data;
    // Dates as text sort in date order.
    std::map<std::string, std::size_t> slotOf;
    for (const auto &compared : comparison.areas)
        for (const auto &day : compared.series)
            slotOf.emplace(day.date, 0);
    data.axis.reserve(slotOf.size());
    // Positions are given out only after all dates are in the map, since a later area can bring an
    // earlier date.
    for (auto &[date, slot] : slotOf) {
        slot = data.axis.size();
        series::DateCaseValue day;
        day.date = date;
        data.axis.push_back(std::move(day));
    }
    for (const auto &compared : comparison.areas) {
        CompareLine line;
        line.name = compared.area.name;
        line.areaCode = compared.area.id;
        // New entries start without a value, so days the area has no row for remain gaps.
        line.rates.resize(data.axis.size());
        for (const auto &day : compared.series) {
            line.rates[slotOf.at(day.date)] = day.lastWeekCaseRate;
            line.hasRates = line.hasRates || finite(day.lastWeekCaseRate);
        }
        data.lines.push_back(std::move(line));
    }
    return data;
}

CompareSeries::CompareSeries(CompareData data) : m_data(std::make_shared<const CompareData>(std::move(data))) {}

const CompareData &CompareSeries::data() const
{
    // The empty data is static, so the returned reference is valid for a default-constructed
    // series too.
    return m_data ? *m_data : emptyData();
}

QColor compareColor(int index, bool dark)
{
    // Blue, orange, bluish green, reddish purple and yellowish brown of the Okabe–Ito set, darker
    // on a light background and lighter on a dark one so that each line stands out from it.
    static const QColor light[] = {QColor(0x00, 0x5f, 0xa3), QColor(0xd5, 0x5e, 0x00), QColor(0x00, 0x88, 0x62),
                                   QColor(0xb0, 0x4a, 0x8c), QColor(0x9a, 0x6a, 0x00)};
    static const QColor darkShades[] = {QColor(0x56, 0xb4, 0xe9), QColor(0xff, 0x9a, 0x4d), QColor(0x3d, 0xd6, 0xa3),
                                        QColor(0xe8, 0x9a, 0xcb), QColor(0xf0, 0xc8, 0x4a)};
    // Wraps any index into 0 to 4, negative ones included: 7 gives 2 and -1 gives 4.
    const int at = ((index % 5) + 5) % 5;
    return dark ? darkShades[at] : light[at];
}

CompareChart::CompareChart(QQuickItem *parent) : DayChart(parent)
{
    setAntialiasing(true);
}

void CompareChart::setSeries(const CompareSeries &series)
{
    // Equality means the same shared data, so a newly built series is taken even when its figures
    // match.
    if (series == m_series)
        return;
    m_series = series;
    takeDays(m_series.count());
}

QString CompareChart::currentRate(int line) const
{
    const auto &lines = m_series.data().lines;
    const int current = currentColumn();
    if (current < 0 || current >= count() || line < 0 || line >= int(lines.size()))
        return {};
    return rateText(lines[std::size_t(line)].rates[std::size_t(current)]);
}

QString CompareChart::readout(int index) const
{
    if (index < 0 || index >= count())
        return {};
    const CompareData &data = m_series.data();
    QStringList areas;
    for (const CompareLine &line : data.lines)
        areas.append(
            QStringLiteral("%1 %2").arg(QString::fromStdString(line.name), rateText(line.rates[std::size_t(index)])));
    // Passing both texts in one arg() call fills the markers in a single pass, so a "%1" inside an
    // area's name is not replaced.
    return tr("%1, 7 day cases per 100,000: %2")
        .arg(QString::fromStdString(data.axis[std::size_t(index)].date), areas.join(QStringLiteral(", ")));
}

void CompareChart::setDark(bool dark)
{
    if (dark == m_dark)
        return;
    m_dark = dark;
    update();
    Q_EMIT colorsChanged();
}

// Only the shown days count, so the scale follows the window: shown rates of 40, none and 95 give
// a maximum of 95. With no finite rate the maximum stays absent instead of 0.
void CompareChart::updateScales()
{
    const auto &data = m_series.data();
    const int first = firstShown();
    const int shown = shownCount();
    std::optional<double> maxRate;
    for (const auto &line : data.lines)
        for (int i = first; i < first + shown; ++i)
            if (const auto &rate = line.rates[std::size_t(i)]; finite(rate))
                maxRate = std::max(maxRate.value_or(0.0), *rate);
    setDayScales(maxRate, data.axis);
}

void CompareChart::paint(QPainter *painter)
{
    const auto &lines = m_series.data().lines;

    paintGrid(painter);

    // One line per area through the middle of each day, broken where a day has no rate; the
    // first area is drawn last, on top.
    if (const auto &rateScale = this->rateScale()) {
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->setBrush(Qt::NoBrush);
        for (int l = int(lines.size()) - 1; l >= 0; --l) {
            const auto &rates = lines[std::size_t(l)].rates;
            const QPainterPath path = linePath([&rates](int column) { return rates[std::size_t(column)]; }, *rateScale);
            painter->setPen(QPen(compareColor(l, m_dark), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter->drawPath(path);
        }
        // Smoothing is meant for the lines alone and is switched off again before the cursor is
        // painted over them.
        painter->setRenderHint(QPainter::Antialiasing, false);
    }

    paintCursor(painter);
}

} // namespace tessaly::ui
