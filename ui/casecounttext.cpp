// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/casecounttext.h"

#include <QLocale>

namespace tessaly::ui {

QString caseCountText(long long value)
{
    QLocale locale;
    // Grouping is what this text is for, whatever the locale's own options say.
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    return locale.toString(value);
}

} // namespace tessaly::ui
