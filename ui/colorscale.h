// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QColor>
#include <QGradientStops>

namespace tessaly::ui {

// The colour of `fraction` (0 to 1, clamped) on a perceptual sequential scale, dark purple through
// blue and green to yellow, which reads for colour-blind users and in either colour scheme.
QColor sequentialColor(double fraction);
// The same scale as gradient stops from 0 to 1, for a legend.
QGradientStops sequentialStops();
// The colour of `fraction` (-1 to 1, clamped) on a diverging scale centred on 0: blue for falls,
// a light neutral for no change, red for rises. Blue against red reads for colour-blind users.
QColor divergingColor(double fraction);

} // namespace tessaly::ui
