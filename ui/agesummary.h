// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ages/ageoptions.h"

#include <QString>

namespace tessaly::ui {

// The label of the age summary button: the enabled bands joined with ", ", in band order, or
// "No ages selected" when none is enabled.
QString ageSummaryText(const ages::AgeOptionList &options);

} // namespace tessaly::ui
