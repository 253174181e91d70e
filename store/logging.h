// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QLoggingCategory>

namespace tessaly {

// Where the libraries' diagnostics go (enable with QT_LOGGING_RULES, e.g. "tessaly.*.debug=true").
// The importer's log lines and the description of a failed update are the program's documented
// output and stay on standard output.
Q_DECLARE_LOGGING_CATEGORY(lcStore)
Q_DECLARE_LOGGING_CATEGORY(lcStats)
Q_DECLARE_LOGGING_CATEGORY(lcImport)
Q_DECLARE_LOGGING_CATEGORY(lcSeries)

} // namespace tessaly
