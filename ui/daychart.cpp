// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/daychart.h"

namespace tessaly::ui {

// Keeps the tick lists, date text and colours that a chart of days publishes; takeDays() brings in
// new days and refreshes the view, while setDayScales() rebuilds both axes for the window now
// shown.
DayChart::DayChart(QQuickItem *parent) : DateWindowChart(90, parent) {}

void DayChart::takeDays(int count)
{
    // The columns come first, so that listeners of seriesChanged() already read the new count and
    // window.
    takeColumns(count, KeepCurrent::FromOldest);
    Q_EMIT seriesChanged();
    refreshView();
    Q_EMIT currentChanged();
}

QString DayChart::currentDate() const
{
    const int current = currentColumn();
    if (current < 0 || current >= count())
        return {};
    return QString::fromStdString(dayDate(current));
}

QVariantList DayChart::rateTickList() const
{
    return m_rateScale ? tickList(valueTicks(*m_rateScale, height())) : QVariantList();
}

void DayChart::setDayScales(std::optional<double> maximumRate, const std::vector<series::DateCaseValue> &axis)
{
    m_rateScale = maximumRate ? std::optional(valueScale(*maximumRate)) : std::nullopt;
    // These positions hold only for the present window and slot width.
    m_dateTicks = dateTicks(axis, firstShown(), shownCount(), slotWidth(), 90);
}

void DayChart::setColor(QColor &member, const QColor &color)
{
    if (color == member)
        return;
    member = color;
    update();
    Q_EMIT colorsChanged();
}

} // namespace tessaly::ui
