// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "store/logging.h"

namespace tessaly {

Q_LOGGING_CATEGORY(lcStore, "tessaly.store", QtInfoMsg)
Q_LOGGING_CATEGORY(lcStats, "tessaly.stats", QtInfoMsg)
Q_LOGGING_CATEGORY(lcImport, "tessaly.import", QtInfoMsg)
Q_LOGGING_CATEGORY(lcSeries, "tessaly.series", QtInfoMsg)

} // namespace tessaly
