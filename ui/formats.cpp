// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/formats.h"

#include "ui/numberformat.h"

#include <QCoreApplication>

namespace tessaly::ui {

// Writes both counts in the same format and fills one translatable pattern, so that a translation
// may put the denominator first.
QString progressLabel(double numerator, double denominator)
{
    return QCoreApplication::translate("ProgressView", "%1 of %2")
        .arg(progressCountFormat().text(numerator), progressCountFormat().text(denominator));
}

} // namespace tessaly::ui
