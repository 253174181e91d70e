// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Fills a store the way the application does: the population import and one case-data update from
// the sample service on loopback.

#include "import/dataupdater.h"
#include "store/storehandle.h"
#include "support/testsupport.h"
#include "tools/sampleservice/sampleservice.h"

#include <exception>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace tessaly::test {

// Imports the world's population and every case row the service offers into `controller`'s store.
// Spins the main thread's event loop meanwhile (the update reports its end there).
inline void fillFromSampleService(const store::StoreHandle &controller, const sampleservice::WorldOptions &world,
                                  const std::filesystem::path &workDir)
{
    sampleservice::ServiceOptions serviceOptions;
    serviceOptions.world = world;
    sampleservice::SampleService service(serviceOptions);
    service.start();

    const auto populationFile = workDir / "population.csv";
    std::ofstream(populationFile) << service.world().populationCsv();
    std::ostringstream log;
    importer::DataUpdater updater(
        controller, importer::DataUpdaterOptions{QString::fromStdString((workDir / "settings.ini").string()),
                                                 populationFile.string(), &log});
    updater.setCaseDataEndpoint(service.endpoint());

    std::exception_ptr error;
    bool populated = false;
    updater.startPopulationImport([&](std::exception_ptr e) {
        error = e;
        populated = true;
    });
    if (!waitFor([&] { return populated; }, 600000))
        throw std::runtime_error("the sample population import did not finish");
    if (error)
        std::rethrow_exception(error);

    bool updated = false;
    updater.startUpdate([&](std::exception_ptr e) {
        error = e;
        updated = true;
    });
    if (!waitFor([&] { return updated; }, 600000))
        throw std::runtime_error("the sample case-data update did not finish");
    if (error)
        std::rethrow_exception(error);
}

} // namespace tessaly::test
