// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QUrl>

#include <string>

namespace tessaly::ui {

// Writes `contents` to the local file `file` as a whole: the old file, if any, is replaced only
// once everything is written. Returns an empty text on success, else what failed and why.
QString saveTextFile(const QUrl &file, const std::string &contents);

// A file name for an export, "tessaly-<what>.csv", without characters that file systems refuse.
QString exportFileName(const QString &what);
// That file name in the user's documents folder (or home folder), to offer in the save dialog.
QUrl suggestedExportFile(const QString &what);

} // namespace tessaly::ui
