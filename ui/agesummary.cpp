// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/agesummary.h"

#include <QCoreApplication>
#include <QStringList>

namespace tessaly::ui {

// Walks the bands ages::enabledAges returns and joins them in that order, so one band gives its
// bare name and none the translated "No ages selected".
QString ageSummaryText(const ages::AgeOptionList &options)
{
    QStringList enabled;
    for (const auto &age : ages::enabledAges(options))
        enabled << QString::fromStdString(age);
    if (enabled.isEmpty())
        return QCoreApplication::translate("AgeSummary", "No ages selected");
    return enabled.join(QStringLiteral(", "));
}

} // namespace tessaly::ui
