// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/exportfile.h"

#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSaveFile>
#include <QStandardPaths>

namespace tessaly::ui {

// Handles the paths of the export dialog, writes the exported text and fills the clipboard.
// suggestedExportFile() offers a name, resolve() turns a typed name into a file URL, and
// saveTextFile() checks such a URL before it writes. Failures come back as message texts, and an
// empty text means success.
QString copyRowWithHeader(const QStringList &header, const QStringList &fields)
{
    const QString text = header.join(QLatin1Char('\t')) + QLatin1Char('\n') + fields.join(QLatin1Char('\t'));
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
    return text;
}

QString saveTextFile(const QUrl &file, const std::string &contents)
{
    const QString path = file.isLocalFile() ? file.toLocalFile() : QString();
    // A URL that is not a local file has left the path empty, so it is refused here, as is an
    // empty URL.
    if (path.isEmpty())
        return QStringLiteral("Cannot save to \"%1\": only files on this computer can be written.")
            .arg(file.toString());
    const QFileInfo target(path);
    if (target.isDir())
        return QStringLiteral("Cannot save to \"%1\": that is a folder.").arg(path);
    if (!target.dir().exists())
        return QStringLiteral("Cannot save to \"%1\": the folder \"%2\" does not exist.")
            .arg(path, QDir::toNativeSeparators(target.dir().path()));
    // The text goes to a temporary file that takes the target's place only in commit(); returning
    // before that leaves the old file as it was.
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
    // A run of other characters gives at most one hyphen, and none at the start: "Rates (all)"
    // becomes "Rates-all-", and the loop below drops the last hyphen, which gives
    // "tessaly-Rates-all.csv".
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
    // The documents folder can be reported without existing on disk, and saveTextFile() would
    // refuse a file inside it.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::homePath();
    return QUrl::fromLocalFile(QDir(folder).filePath(exportFileName(what)));
}

QString resolveExportPath(const QString &folder, const QString &typed)
{
    const QString name = typed.trimmed();
    if (name.isEmpty())
        return {};
    // In the folder "/data", "week" becomes "/data/week.csv" unless "/data/week" is a folder,
    // while "week.txt" and "week.v2" keep their endings.
    QString path = QDir::isAbsolutePath(name) ? name : QDir(folder).filePath(name);
    path = QDir::cleanPath(path);
    // A name that ends in a separator names a folder; saveTextFile says so.
    if (!name.endsWith(QLatin1Char('/')) && QFileInfo(path).suffix().isEmpty() && !QFileInfo(path).isDir())
        path += QStringLiteral(".csv");
    return path;
}

QString ExportPaths::folderOf(const QUrl &file) const
{
    return QFileInfo(file.toLocalFile()).absolutePath();
}

QString ExportPaths::fileNameOf(const QUrl &file) const
{
    return QFileInfo(file.toLocalFile()).fileName();
}

QUrl ExportPaths::resolve(const QString &folder, const QString &typed) const
{
    const QString path = resolveExportPath(folder, typed);
    return path.isEmpty() ? QUrl() : QUrl::fromLocalFile(path);
}

QString ExportPaths::pathOf(const QUrl &file) const
{
    return QDir::toNativeSeparators(file.toLocalFile());
}

QUrl ExportPaths::folderUrlOf(const QUrl &file) const
{
    return QUrl::fromLocalFile(QFileInfo(file.toLocalFile()).absolutePath());
}

} // namespace tessaly::ui
