// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/exportfile.h"

#include <QDir>
#include <QSaveFile>
#include <QStandardPaths>

namespace tessaly::ui {

QString saveTextFile(const QUrl &file, const std::string &contents)
{
    const QString path = file.isLocalFile() ? file.toLocalFile() : QString();
    if (path.isEmpty())
        return QStringLiteral("Cannot save to \"%1\": only files on this computer can be written.")
            .arg(file.toString());
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return QStringLiteral("Cannot save to \"%1\": %2").arg(path, out.errorString());
    if (out.write(contents.data(), qint64(contents.size())) != qint64(contents.size()) || !out.commit())
        return QStringLiteral("Cannot save to \"%1\": %2").arg(path, out.errorString());
    return {};
}

QString exportFileName(const QString &what)
{
    QString name;
    for (const QChar c : what) {
        if (c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_'))
            name += c;
        else if (!name.isEmpty() && !name.endsWith(QLatin1Char('-')))
            name += QLatin1Char('-');
    }
    while (name.endsWith(QLatin1Char('-')))
        name.chop(1);
    return QStringLiteral("tessaly-") + (name.isEmpty() ? QStringLiteral("export") : name) + QStringLiteral(".csv");
}

QUrl suggestedExportFile(const QString &what)
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::homePath();
    return QUrl::fromLocalFile(QDir(folder).filePath(exportFileName(what)));
}

} // namespace tessaly::ui
