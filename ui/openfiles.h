// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace tessaly::ui {

// The files named in the file field of an open dialog: one name, or several each in double
// quotes ("a.csv" "b.csv.gz"), as file choosers write them. A relative name is taken inside
// `folder`, an absolute path as typed, and "~/" stands for the home folder. Empty when nothing
// was typed; an unclosed quote ends at the end of the text.
QStringList resolveOpenPaths(const QString &folder, const QString &typed);

// Why `path` cannot be opened as a file, or an empty text when it can be.
QString openPathProblem(const QString &path);

// The open dialogs' path helpers, as the singleton `OpenPaths`.
class OpenPaths : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // resolveOpenPaths() as file URLs.
    Q_INVOKABLE QVariantList resolve(const QString &folder, const QString &typed) const;
    // openPathProblem() of the first of the file URLs `files` that cannot be opened, or an empty
    // text.
    Q_INVOKABLE QString problem(const QVariantList &files) const;
    // The path of a local folder or file URL, as the user reads it.
    Q_INVOKABLE QString pathOf(const QUrl &url) const;
};

} // namespace tessaly::ui
