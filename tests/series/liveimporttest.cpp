// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

// An open date series follows a case import from the sample service, page by page.

#include "import/dataupdater.h"
#include "series/dateusecase.h"
#include "store/container.h"
#include "store/databaseworker.h"
#include "store/storehandle.h"
#include "support/testsupport.h"
#include "tools/sampleservice/sampleservice.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace tessaly;
using sampleservice::SampleService;
using sampleservice::ServiceOptions;
using sampleservice::World;

namespace {

// Runs the importer against two sample services in turn and checks that a DateUseCase opened
// between the two runs ends up with the later world's figures. The services share a seed and first
// date, so moving the last date from 5 to 15 June takes the world from 17 days to 27. Both imports
// go through the fixture's one updater into one store, and the use case reads that store through
// its own worker. The expected rows are computed from the later world, not from the store.
ServiceOptions world(const char *lastDate)
{
    ServiceOptions options;
    options.world = {.seed = 11, .firstDate = "2021-05-20", .lastDate = lastDate, .areaCount = 5};
    options.pageSize = 25;
    return options;
}

class LiveImport : public ::testing::Test {
protected:
    // Blocks until the completion callback has run and returns its error, where null means
    // success. The separate flag is needed because a null error looks the same before and after
    // completion. A timeout is recorded by the EXPECT, since gtest's ASSERT macros cannot be used
    // in a function that returns a value.
    std::exception_ptr runUpdate(const SampleService &service)
    {
        updater.setCaseDataEndpoint(service.endpoint());
        bool finished = false;
        std::exception_ptr error;
        updater.startUpdate([&](std::exception_ptr e) {
            error = e;
            finished = true;
        });
        EXPECT_TRUE(test::waitFor([&] { return finished; }, 120000)) << "the update did not finish";
        return error;
    }

    // Declared before the importer, so that its connections close before the services stop.
    SampleService before{world("2021-06-05")};
    // The later world holds the same days and ten more.
    SampleService after{world("2021-06-15")};
    test::TempStoreDir dir;
    store::StoreHandle controller{store::Container::open(dir.file())};
    std::ostringstream log;
    importer::DataUpdater updater{controller,
                                  {QString::fromStdString((dir.path() / "settings.ini").string()), {}, &log}};
};

TEST_F(LiveImport, ANewDaysImportUpdatesTheOpenSeriesWithoutAsking)
{
    before.start();
    ASSERT_FALSE(runUpdate(before)) << log.str();

    after.start();
    const World &w = after.world();
    const std::size_t areaIndex = 2;
    const std::vector<std::string> ages = {"00_04", "90+", "60+"};
    stats::Area area{w.areas()[areaIndex].name, w.areas()[areaIndex].code, {}, {}, {}, {}};
    for (const auto &age : ages)
        area.populationsForAges[age] = w.population(areaIndex, age);

    store::DatabaseWorker worker(controller.container());
    series::DateUseCase useCase(worker);
    useCase.setAreas({area});
    useCase.setAges(ages);
    ASSERT_TRUE(test::waitFor([&] { return !useCase.dateSeries().cases.empty(); }));
    ASSERT_EQ(useCase.dateSeries().cases.back().date, "2021-06-05");

    ASSERT_FALSE(runUpdate(after)) << log.str();
    // The rows and the totals are both awaited, so the checks below do not start on new rows
    // beside an old total. The inner lambda runs at once to sum the rows.
    ASSERT_TRUE(test::waitFor([&] {
        return useCase.dateSeries().cases.size() == w.dates().size() && useCase.casesSince() &&
               useCase.casesSince()->casesMar2020 == [&] {
                   int total = 0;
                   for (const auto &row : useCase.dateSeries().cases)
                       total += row.cases;
                   return total;
               }();
    })) << "rows: "
        << useCase.dateSeries().cases.size();

    // Every row against the world itself.
    std::int64_t population = 0;
    for (const auto &age : ages)
        population += w.population(areaIndex, age);
    std::vector<int> totals;
    for (std::size_t d = 0; d < w.dates().size(); ++d) {
        int total = 0;
        for (const auto &age : ages)
            total += w.cases(areaIndex, d, age);
        totals.push_back(total);
    }
    int june = 0;
    for (std::size_t d = 0; d < w.dates().size(); ++d) {
        const auto &row = useCase.dateSeries().cases[d];
        int week = 0;
        // The window is up to seven days ending at d: d = 8 sums days 2 to 8, d = 3 sums days 0 to
        // 3. The guard matters because d is unsigned and d - 6 would wrap around.
        for (std::size_t j = d >= 6 ? d - 6 : 0; j <= d; ++j)
            week += totals[j];
        EXPECT_EQ(row.date, w.dates()[d]);
        EXPECT_EQ(row.cases, totals[d]) << row.date;
        EXPECT_EQ(row.lastWeekCases, week) << row.date;
        EXPECT_EQ(*row.lastWeekCaseRate, double(week) / double(population) * 100000.0) << row.date;
        // ISO dates sort as text in calendar order, so a string comparison is enough.
        if (w.dates()[d] >= "2021-06-01")
            june += totals[d];
    }
    EXPECT_EQ(useCase.casesSince()->casesJun2021, june);
}

} // namespace
