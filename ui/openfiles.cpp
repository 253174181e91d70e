// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/openfiles.h"

#include <QDir>
#include <QFileInfo>

namespace tessaly::ui {

namespace {

// Turns the text typed into an open dialog into clean paths, and explains why a path cannot be
// opened. resolveOpenPaths() splits the text and passes each name to resolveOne(); neither looks
// at whether the file exists, which is left to openPathProblem(). The OpenPaths methods wrap these
// steps for QML, with file URLs in between.
QString resolveOne(const QString &folder, const QString &name)
{
    QString path = name;
    // Both "~" forms are tested before the relative case, since Qt counts them as relative and
    // they would land inside the folder.
    if (path == QLatin1String("~"))
        path = QDir::homePath();
    else if (path.startsWith(QLatin1String("~/")))
        path = QDir::homePath() + path.mid(1);
    else if (!QDir::isAbsolutePath(path))
        path = QDir(folder).filePath(path);
    return QDir::cleanPath(path);
}

} // namespace

QStringList resolveOpenPaths(const QString &folder, const QString &typed)
{
    const QString text = typed.trimmed();
    QStringList names;
    // Without quotes the whole text is one name, so a name with spaces such as my data.csv stays
    // in one piece.
    if (!text.contains(QLatin1Char('"'))) {
        if (!text.isEmpty())
            names.append(text);
    } else {
        // Quoted names; what stands between the quotes is only spaces.
        qsizetype at = 0;
        while (at < text.size()) {
            const qsizetype open = text.indexOf(QLatin1Char('"'), at);
            if (open < 0)
                break;
            qsizetype close = text.indexOf(QLatin1Char('"'), open + 1);
            // With no closing quote the name runs to the end, and the next start lies past the
            // text, which ends the loop.
            if (close < 0)
                close = text.size();
            const QString name = text.mid(open + 1, close - open - 1).trimmed();
            // An empty pair of quotes is dropped; it would otherwise resolve to the folder itself.
            if (!name.isEmpty())
                names.append(name);
            at = close + 1;
        }
    }
    QStringList paths;
    for (const QString &name : names)
        paths.append(resolveOne(folder, name));
    return paths;
}

QString openPathProblem(const QString &path)
{
    const QFileInfo file(path);
    // Existence is tested first because a missing file is also unreadable and would get the
    // permission message.
    if (!file.exists())
        return QObject::tr("There is no file \"%1\".").arg(QDir::toNativeSeparators(path));
    if (file.isDir())
        return QObject::tr("\"%1\" is a folder; choose a file in it.").arg(QDir::toNativeSeparators(path));
    if (!file.isReadable())
        return QObject::tr("\"%1\" cannot be read: permission denied.").arg(QDir::toNativeSeparators(path));
    return {};
}

QVariantList OpenPaths::resolve(const QString &folder, const QString &typed) const
{
    QVariantList files;
    for (const QString &path : resolveOpenPaths(folder, typed))
        files.append(QUrl::fromLocalFile(path));
    return files;
}

QString OpenPaths::problem(const QVariantList &files) const
{
    for (const QVariant &file : files) {
        const QString problem = openPathProblem(file.toUrl().toLocalFile());
        if (!problem.isEmpty())
            return problem;
    }
    return {};
}

QString OpenPaths::pathOf(const QUrl &url) const
{
    // toLocalFile() is empty for a URL that is not local, so such a URL is shown in full.
    return QDir::toNativeSeparators(url.isLocalFile() ? url.toLocalFile() : url.toString());
}

} // namespace tessaly::ui
