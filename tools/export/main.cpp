// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "about/versiontext.h"
#include "csvexport/exportcsv.h"
#include "csvexport/seriesexport.h"
#include "stats/searchusecase.h"
#include "store/container.h"
#include "store/databaseworker.h"

#include <QCoreApplication>

#include <iostream>

// tessaly-export: the area list's figures as CSV, computed by the list's own search code over the
// application's store, opened read-only.
int main(int argc, char *argv[])
{
    QCoreApplication::setOrganizationName(QStringLiteral("Tessaly"));
    QCoreApplication::setApplicationName(QStringLiteral("Tessaly"));
    QCoreApplication app(argc, argv);

    const auto parsed = tessaly::exporter::parseArguments(QCoreApplication::arguments());
    if (const auto *error = std::get_if<tessaly::exporter::UsageError>(&parsed)) {
        std::cerr << "tessaly-export: " << error->message << "\nTry \"tessaly-export --help\".\n";
        return 2;
    }
    auto options = std::get<tessaly::exporter::ExportOptions>(parsed);
    if (options.help) {
        std::cout << tessaly::exporter::helpText();
        return 0;
    }
    if (options.version) {
        std::cout << tessaly::about::versionText("tessaly-export");
        return 0;
    }
    if (options.store.empty())
        options.store = tessaly::store::Container::defaultLocation();

    std::shared_ptr<tessaly::store::Container> container;
    try {
        container = tessaly::store::Container::open(options.store, tessaly::store::Container::OpenMode::ReadOnly);
    } catch (const tessaly::store::StoreError &error) {
        std::cerr << "tessaly-export: cannot open the store at " << options.store.string() << ": " << error.what()
                  << '\n';
        return 2;
    }

    // A damaged store is said once, plainly, whichever read meets the damage first; the export then
    // fails as for any other store error, and the exit code tells the two apart.
    const std::string storePath = options.store.string();
    container->addDamageObserver([storePath](const tessaly::store::StoreError &error) {
        std::cerr << "tessaly-export: the store at " << storePath << " is damaged (" << error.what()
                  << "). Start Tessaly to move it aside and start afresh." << std::endl;
    });
    const auto exitCode = [&](int code) { return container->isDamaged() ? 3 : code; };

    if (!options.area.empty() && options.byAge)
        return exitCode(tessaly::exporter::exportAgeHeatMap(*container, options, std::cout, std::cerr));
    if (!options.area.empty())
        return exitCode(tessaly::exporter::exportSeries(*container, options, std::cout, std::cerr));
    if (!options.weekEnding.empty())
        return exitCode(tessaly::exporter::exportWeek(*container, options, std::cout, std::cerr));
    if (!options.compare.empty())
        return exitCode(tessaly::exporter::exportComparison(*container, options, std::cout, std::cerr));

    tessaly::store::DatabaseWorker worker(container);
    tessaly::stats::SearchUseCase search(worker);
    QObject::connect(&search, &tessaly::stats::SearchUseCase::runFinished, &app, [&] {
        const auto &areas = search.areas();
        tessaly::exporter::writeAreaList(std::cout,
                                         options.order ? tessaly::stats::sortedAreas(areas, *options.order) : areas,
                                         search.growthStats());
        std::cout.flush();
        app.exit(std::cout ? 0 : 1);
    });
    // The search has already written what failed to standard error.
    QObject::connect(&search, &tessaly::stats::SearchUseCase::runFailed, &app, [&] { app.exit(1); });
    search.setAges(options.ages);
    search.setSearchString(options.search);
    return exitCode(app.exec());
}
