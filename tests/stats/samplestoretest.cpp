// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The search over a store filled by the real import from the sample service, checked against the
// sample world's own figures.

#include "samplestore.h"
#include "stats/searchusecase.h"
#include "stats/weeklyrates.h"
#include "store/databaseworker.h"

#include <QSignalSpy>
#include <QString>

#include <gtest/gtest.h>

#include <limits>

using tessaly::sampleservice::World;
using tessaly::stats::DistributionStats;
using tessaly::stats::SearchUseCase;

namespace {

struct Expected {
    std::optional<double> rate, growth;
};

// Rate and growth straight from the world: every area has a row for every date and band, so the
// newest week is the newest seven dates and the week before the seven dates before those.
Expected fromWorld(const World &world, std::size_t area, const std::vector<std::string> &ages)
{
    const std::size_t days = world.dates().size();
    std::int64_t thisWeek = 0, previousWeek = 0, population = 0;
    for (const auto &age : ages) {
        for (std::size_t d = 0; d < 7; ++d) {
            thisWeek += world.cases(area, days - 1 - d, age);
            previousWeek += world.cases(area, days - 8 - d, age);
        }
        population += world.population(area, age);
    }
    Expected e;
    if (previousWeek > 0)
        e.growth = double(thisWeek - previousWeek) / double(previousWeek);
    else
        e.growth = thisWeek > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    if (population > 0)
        e.rate = double(thisWeek) * 100000.0 / double(population);
    return e;
}

class SampleStore : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir = new tessaly::test::TempStoreDir;
        controller = new tessaly::store::StoreHandle(tessaly::store::Container::open(dir->file()));
        world = new World(options());
        tessaly::test::fillFromSampleService(*controller, options(), dir->path());
    }
    static void TearDownTestSuite()
    {
        delete world;
        delete controller;
        delete dir;
    }
    static tessaly::sampleservice::WorldOptions options()
    {
        return {.seed = 11, .firstDate = "2021-06-20", .lastDate = "2021-08-04", .areaCount = 315};
    }

    static tessaly::test::TempStoreDir *dir;
    static tessaly::store::StoreHandle *controller;
    static World *world;
};

tessaly::test::TempStoreDir *SampleStore::dir = nullptr;
tessaly::store::StoreHandle *SampleStore::controller = nullptr;
World *SampleStore::world = nullptr;

bool settle(SearchUseCase &search)
{
    QSignalSpy finished(&search, &SearchUseCase::runFinished);
    return tessaly::test::waitFor([&] { return finished.count() > 0; }, 120000);
}

} // namespace

TEST_F(SampleStore, EveryAreasRateAndGrowthEqualADirectComputation)
{
    const std::vector<std::vector<std::string>> selections = {
        {"10_14"},
        {"00_04", "45_49", "90+"},
        tessaly::sampleservice::World::fiveYearBands(),
    };
    tessaly::store::DatabaseWorker worker(controller->container());
    SearchUseCase search(worker);
    for (const auto &ages : selections) {
        search.setAges(ages);
        ASSERT_TRUE(settle(search));
        const auto &areas = search.areas();
        ASSERT_EQ(areas.size(), world->areas().size());
        std::vector<double> growths;
        for (std::size_t a = 0; a < world->areas().size(); ++a) {
            const auto &truth = world->areas()[a];
            const auto it = std::find_if(areas.begin(), areas.end(), [&](const auto &x) { return x.id == truth.code; });
            ASSERT_NE(it, areas.end()) << truth.code;
            // The service quotes names that contain a comma; the store keeps them without quotes.
            EXPECT_EQ(it->name, truth.name);
            const Expected e = fromWorld(*world, a, ages);
            EXPECT_EQ(it->lastWeekCaseRate, e.rate) << truth.code << " " << ages.size() << " bands";
            EXPECT_EQ(it->lastWeekCaseGrowth, e.growth) << truth.code << " " << ages.size() << " bands";
            growths.push_back(*e.growth);
        }
        EXPECT_EQ(search.growthStats(), DistributionStats::compute(growths, tessaly::stats::growthBucketBoundaries));
        EXPECT_EQ(search.lastDate(), world->dates().back());
    }
}

TEST_F(SampleStore, SearchFindsTheNamesThatContainTheText)
{
    tessaly::store::DatabaseWorker worker(controller->container());
    SearchUseCase search(worker);
    // No name holds a quote character: the quotes of the service's CSV are not part of the names.
    for (const char *text : {"SHIRE", "upon", "-", ",", "st ", "\""}) {
        search.setSearchString(text);
        ASSERT_TRUE(settle(search));
        std::vector<std::string> expected;
        const QString needle = QString::fromUtf8(text).toCaseFolded();
        for (const auto &area : world->areas())
            if (QString::fromStdString(area.name).toCaseFolded().contains(needle))
                expected.push_back(area.name);
        std::sort(expected.begin(), expected.end());
        std::vector<std::string> found;
        for (const auto &area : search.areas())
            found.push_back(area.name);
        EXPECT_EQ(found, expected) << text;
    }
}
