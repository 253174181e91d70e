// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

namespace tessaly::importer {

// How far a case-data update has got: `numerator` units of work done out of `denominator`.
struct Progress {
    double numerator = 0;
    double denominator = 0;

    friend bool operator==(const Progress &, const Progress &) = default;
};

} // namespace tessaly::importer
