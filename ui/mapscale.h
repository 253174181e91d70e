// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QColor>
#include <QString>

#include <optional>
#include <vector>

namespace tessaly::ui {

// A stepped colour scale for the map: values fall into steps by their lower bounds, each step has
// one colour and a legend label. Values below the first bound take the first step; the last step
// has no upper bound (infinite growth lands there).
class MapScale {
public:
    struct Step {
        double lower;
        QColor colour;
        QString label;
    };

    // Weekly rates per 100,000: 0, 50, 100, 200, ... 3,200 and above, on the sequential scale.
    static MapScale rates();
    // Growth: falls of 50 % or more to rises of 100 % or more, on the diverging scale centred on
    // no change.
    static MapScale growth();

    const std::vector<Step> &steps() const { return m_steps; }
    // The step of `value`.
    int stepOf(double value) const;
    // The colour of `value`; invalid (no data) when absent.
    QColor colourOf(const std::optional<double> &value) const;
    // Where `value` lies along the legend, 0 to 1: the middle of its step, or within a bounded
    // step in proportion. Absent for no value.
    std::optional<double> position(const std::optional<double> &value) const;

private:
    std::vector<Step> m_steps;
};

} // namespace tessaly::ui
