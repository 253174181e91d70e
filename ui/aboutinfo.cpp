// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/aboutinfo.h"

#include "about/buildinfo.h"
#include "about/versiontext.h"
#include "import/updatesettings.h"

#include <QFile>
#include <QSettings>
#include <QVariantMap>

#include <curl/curlver.h>
#include <sqlite3.h>
#include <unicode/uvernum.h>
#include <zlib.h>

namespace tessaly::ui {

namespace {

// Builds the texts of the About box: small helpers turn string views into QStrings and pack one
// library's fields into a map, and the AboutInfo getters combine them with build constants,
// settings and an embedded resource. The getters keep nothing between calls and do not depend on
// each other, so they may be called in any order.
QString fromView(std::string_view text)
{
    // The size is passed along because a string view need not end in a null byte.
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// These keys are what QML reads from an entry of `libraries`; a renamed one turns up there as
// undefined, with no compile error.
QVariantMap library(const QString &name, const QString &version, const QString &licence, const QString &notice)
{
    return {{QStringLiteral("name"), name},
            {QStringLiteral("version"), version},
            {QStringLiteral("licence"), licence},
            {QStringLiteral("notice"), notice}};
}

} // namespace

QString AboutInfo::title() const
{
    return tr("Tessaly %1").arg(fromView(about::version));
}

QString AboutInfo::versionText() const
{
    return QString::fromStdString(about::versionText("Tessaly")).trimmed();
}

QString AboutInfo::dataSources() const
{
    // The default applies only while the key is absent; a stored empty string is shown as it is.
    const QString endpoint = QSettings()
                                 .value(QLatin1String(importer::UpdateSettings::caseDataEndpointKey),
                                        QLatin1String(importer::UpdateSettings::defaultEndpoint))
                                 .toString();
    // Both places are filled by one arg() call, so an encoded %2F in the endpoint is not taken for
    // the second placeholder, as it would be with chained calls.
    return tr("Case counts by area, age band and day: the statistics web service at %1 (set in the "
              "preferences). The public service for England was retired at the end of 2023.\n"
              "Population by area and age band: %2\n"
              "Map: the hexagon layout of England's local authority districts of 2019 from the "
              "\"hexmaps\" collection of Open Innovations, Leeds (MIT License, below).")
        .arg(endpoint, fromView(about::populationSource));
}

QString AboutInfo::licence() const
{
    return tr("%1. Tessaly is free software under the GNU General Public License, version 3 or "
              "later (GPL-3.0-or-later): you may change and share it under its terms. It comes "
              "with no warranty. Home page: %2")
        .arg(fromView(about::copyright), fromView(about::homepage));
}

QString AboutInfo::layoutLicence() const
{
    QFile file(QStringLiteral(":/tessaly/map/LICENSE-england-ltla-2019.txt"));
    // A resource that cannot be opened gives an empty text, not an error.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).trimmed();
}

QVariantList AboutInfo::libraries() const
{
    // Qt is asked for its version at run time, since it is linked dynamically and may be newer
    // than the headers; the other versions come from header macros and tell what was compiled
    // against.
    return {
        library(QStringLiteral("Qt"), QString::fromLatin1(qVersion()),
                tr("GNU Lesser General Public License, version 3 (LGPL-3.0-only)"),
                tr("Copyright The Qt Company Ltd. and other contributors. Tessaly links Qt dynamically; "
                   "its source is at https://download.qt.io/")),
        library(QStringLiteral("SQLite"), QStringLiteral(SQLITE_VERSION), tr("Public domain"),
                tr("The authors of SQLite have dedicated it to the public domain.")),
        library(QStringLiteral("libcurl"), QStringLiteral(LIBCURL_VERSION), tr("curl licence (MIT-style)"),
                tr("Copyright Daniel Stenberg, <daniel@haxx.se>, and many contributors. Permission to use, "
                   "copy, modify, and distribute this software for any purpose with or without fee is "
                   "hereby granted, provided that the above copyright notice and this permission notice "
                   "appear in all copies.")),
        library(QStringLiteral("ICU"), QStringLiteral(U_ICU_VERSION), tr("Unicode licence (ICU)"),
                tr("Copyright © 1991-2022 Unicode, Inc. Distributed under the Terms of Use in "
                   "https://www.unicode.org/copyright.html")),
        library(QStringLiteral("zlib"), QStringLiteral(ZLIB_VERSION), tr("zlib licence"),
                tr("Copyright Jean-loup Gailly and Mark Adler.")),
    };
}

} // namespace tessaly::ui
