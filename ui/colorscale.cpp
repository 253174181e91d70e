// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/colorscale.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

namespace tessaly::ui {

namespace {

// Nine stops of the viridis scale.
constexpr std::array<QRgb, 9> kScaleStops = {0x440154, 0x472d7b, 0x3b528b, 0x2c728e, 0x21918c,
                                             0x28ae80, 0x5ec962, 0xaddc30, 0xfde725};
// Seven stops from falls to rises, ColorBrewer's red-blue.
constexpr std::array<QRgb, 7> kDivergingStops = {0x2166ac, 0x67a9cf, 0xd1e5f0, 0xf7f7f7, 0xfddbc7, 0xef8a62, 0xb2182b};

// Blends linearly between the two stops around the fraction. With nine stops, 0.3 gives position
// 2.4: 40% of the way from stop 2 to stop 3, counted from 0.
template <std::size_t N> QColor interpolate(const std::array<QRgb, N> &stops, double fraction)
{
    const double position = std::clamp(fraction, 0.0, 1.0) * double(N - 1);
    // At fraction 1 the position is the last stop; holding low at N - 2 keeps low + 1 inside the
    // array, and t becomes 1.
    const auto low = std::min(std::size_t(position), N - 2);
    const double t = position - double(low);
    const QColor a = QColor::fromRgb(stops[low]);
    const QColor b = QColor::fromRgb(stops[low + 1]);
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t),
                            float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t));
}

} // namespace

QColor sequentialColor(double fraction)
{
    // NaN would pass through the clamp and make the index conversion undefined. Infinities also go
    // to the dark end here.
    if (!std::isfinite(fraction))
        fraction = 0;
    return interpolate(kScaleStops, fraction);
}

QColor divergingColor(double fraction)
{
    if (std::isnan(fraction))
        fraction = 0;
    // Maps -1..1 to 0..1, so 0 lands on the middle stop and infinities on the ends.
    return interpolate(kDivergingStops, (std::clamp(fraction, -1.0, 1.0) + 1.0) / 2.0);
}

QGradientStops sequentialStops()
{
    QGradientStops stops;
    for (std::size_t k = 0; k < kScaleStops.size(); ++k)
        stops.append({double(k) / double(kScaleStops.size() - 1), QColor::fromRgb(kScaleStops[k])});
    return stops;
}

} // namespace tessaly::ui
