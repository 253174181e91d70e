// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/mapscale.h"

#include "ui/colorscale.h"

#include <QLocale>

#include <cmath>

namespace tessaly::ui {

// Builds the map's two stepped scales and finds where a value falls on one. rates() and growth()
// append their steps in rising order of lower bound, and stepOf() relies on that order. colourOf()
// and position() both go through stepOf(), so a hexagon's colour and a mark on the legend agree on
// the step; both turn away an absent value or NaN first.
MapScale MapScale::rates()
{
    MapScale scale;
    const double bounds[] = {0, 50, 100, 200, 400, 800, 1600, 3200};
    const int count = int(std::size(bounds));
    const QLocale locale;
    for (int i = 0; i < count; ++i) {
        const QString lower = locale.toString(qlonglong(bounds[i]));
        const QString label = i + 1 < count
                                  ? QStringLiteral("%1–%2").arg(lower, locale.toString(qlonglong(bounds[i + 1])))
                                  : QStringLiteral("%1+").arg(lower);
        scale.m_steps.push_back({bounds[i], sequentialColor(double(i) / double(count - 1)), label});
    }
    return scale;
}

MapScale MapScale::growth()
{
    MapScale scale;
    // Lower bounds as fractions; the first step holds every fall of half or more.
    const double bounds[] = {-1e300, -0.5, -0.2, -0.05, 0.05, 0.2, 0.5, 1.0};
    const QString labels[] = {
        QObject::tr("−50 % or less"), QObject::tr("−50 to −20 %"),   QObject::tr("−20 to −5 %"),
        QObject::tr("−5 to +5 %"),    QObject::tr("+5 to +20 %"),    QObject::tr("+20 to +50 %"),
        QObject::tr("+50 to +100 %"), QObject::tr("+100 % or more"),
    };
    // Runs parallel to bounds and labels: entry 3, the step from −5 to +5 %, gets the neutral 0.0.
    const double colours[] = {-1.0, -0.66, -0.33, 0.0, 0.25, 0.5, 0.75, 1.0};
    for (std::size_t i = 0; i < std::size(bounds); ++i)
        scale.m_steps.push_back({bounds[i], divergingColor(colours[i]), labels[i]});
    return scale;
}

int MapScale::stepOf(double value) const
{
    int step = 0;
    // Lower bounds are inclusive: on the rates scale 100 lands in "100–200", not "50–100".
    for (int i = 1; i < int(m_steps.size()); ++i) {
        if (value >= m_steps[std::size_t(i)].lower)
            step = i;
    }
    return step;
}

QColor MapScale::colourOf(const std::optional<double> &value) const
{
    if (!value || std::isnan(*value))
        return {};
    return m_steps[std::size_t(stepOf(*value))].colour;
}

std::optional<double> MapScale::position(const std::optional<double> &value) const
{
    if (!value || std::isnan(*value))
        return std::nullopt;
    const int step = stepOf(*value);
    const double width = 1.0 / double(m_steps.size());
    // A step without two finite bounds has no width to measure in, so its middle stands: a rate of
    // 5000 gives (7 + 0.5) / 8 = 0.9375.
    double within = 0.5;
    if (step > 0 && step + 1 < int(m_steps.size())) {
        const double lower = m_steps[std::size_t(step)].lower;
        const double upper = m_steps[std::size_t(step) + 1].lower;
        // A rate of 300 lies halfway through step 3 (200 to 400), giving (3 + 0.5) / 8 = 0.4375.
        within = (*value - lower) / (upper - lower);
    } else if (step == 0 && m_steps.size() > 1 && m_steps[0].lower > -1e299) {
        within = std::max(0.0, *value - m_steps[0].lower) / (m_steps[1].lower - m_steps[0].lower);
    }
    return (double(step) + std::clamp(within, 0.0, 1.0)) * width;
}

} // namespace tessaly::ui
