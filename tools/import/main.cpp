// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "about/versiontext.h"
#include "tools/import/importtool.h"

#include <QCoreApplication>

#include <iostream>

// tessaly-import: saved downloads of the case service, and a population file, into the
// application's store, with the application's own import code.
int main(int argc, char *argv[])
{
    QCoreApplication::setOrganizationName(QStringLiteral("Tessaly"));
    QCoreApplication::setApplicationName(QStringLiteral("Tessaly"));
    QCoreApplication app(argc, argv);

    const auto parsed = tessaly::importtool::parseArguments(QCoreApplication::arguments());
    if (const auto *error = std::get_if<tessaly::importtool::UsageError>(&parsed)) {
        std::cerr << "tessaly-import: " << error->message << "\nTry \"tessaly-import --help\".\n";
        return tessaly::importtool::UsageOrStore;
    }
    const auto &options = std::get<tessaly::importtool::ImportOptions>(parsed);
    if (options.help) {
        std::cout << tessaly::importtool::helpText();
        return 0;
    }
    if (options.version) {
        std::cout << tessaly::about::versionText("tessaly-import");
        return 0;
    }
    return tessaly::importtool::run(options, std::cout, std::cerr);
}
