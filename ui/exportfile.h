// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <string>

namespace tessaly::ui {

// Puts a heading line and a line of fields, each tab-separated, on the clipboard, as a
// spreadsheet pastes them; returns the text.
QString copyRowWithHeader(const QStringList &header, const QStringList &fields);

// Writes `contents` to the local file `file` as a whole: the old file, if any, is replaced only
// once everything is written. Returns an empty text on success, else what failed and why.
QString saveTextFile(const QUrl &file, const std::string &contents);

// A file name for an export, "tessaly-<what>.csv", without characters that file systems refuse.
QString exportFileName(const QString &what);
// That file name in the user's documents folder (or home folder), to offer in the save dialog.
QUrl suggestedExportFile(const QString &what);

// The file a name typed in the export dialog stands for: an absolute path as typed, a relative
// one inside `folder`; ".csv" is added to a name without a suffix. Empty when nothing was typed.
QString resolveExportPath(const QString &folder, const QString &typed);

// The export dialog's path helpers, as the singleton `ExportPaths`.
class ExportPaths : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // The folder of a local file URL, as a path.
    Q_INVOKABLE QString folderOf(const QUrl &file) const;
    // The file name of a local file URL.
    Q_INVOKABLE QString fileNameOf(const QUrl &file) const;
    // resolveExportPath() as a file URL; an empty URL when nothing was typed.
    Q_INVOKABLE QUrl resolve(const QString &folder, const QString &typed) const;
    // The path of a local file URL, as the user reads it.
    Q_INVOKABLE QString pathOf(const QUrl &file) const;
    // The folder that holds a local file, as a URL to open.
    Q_INVOKABLE QUrl folderUrlOf(const QUrl &file) const;
};

} // namespace tessaly::ui
