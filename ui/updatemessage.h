// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "import/updateoutcome.h"

#include <QString>

namespace tessaly::ui {

// A short text for the window saying what failed and why, that the update was cancelled, or that
// more data is waiting; empty after an update that reached the end of the data. Whatever of the
// error it shows is cut short and kept on one line.
QString updateMessage(const importer::UpdateOutcome &outcome);

} // namespace tessaly::ui
