// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "series/ageheatmapusecase.h"
#include "ages/ageoptions.h"
#include "store/container.h"
#include "store/databaseworker.h"
#include "support/storesupport.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

using namespace tessaly;
using namespace tessaly::series;
using store::AreaAgeDateCases;

namespace {

// Each test builds its own fixture, and so its own store file, with three case rows of band 00_04
// in two areas. The worker shares the container with the tests, so what they insert is what a use
// case reads.
class AgeHeatMapUseCaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        container = store::Container::open(dir.file());
        worker = std::make_unique<store::DatabaseWorker>(container);
        auto context = container->newBackgroundContext();
        context->insert(store::AreaAgeDemographics{"00_04", "E1", 10000});
        context->insert(store::AreaAgeDemographics{"00_04", "E2", 1000});
        context->save();
        insertCases(
            {{"00_04", "E1", 5, "2021-06-02"}, {"00_04", "E1", 2, "2021-05-26"}, {"00_04", "E2", 7, "2021-03-01"}});
    }
    void insertCases(const std::vector<AreaAgeDateCases> &records) { test::insertCaseRecords(*container, records); }
    // Keeps the order of the map, so comparing with a list also checks that the newest week comes
    // first.
    static std::vector<std::string> weekEndings(const AgeHeatMap &map)
    {
        std::vector<std::string> out;
        for (const auto &week : map.weeks)
            out.push_back(week.weekEnding);
        return out;
    }

    // Members are destroyed in reverse order: the worker goes first, then the fixture's reference
    // to the container, and the directory with the store file last.
    test::TempStoreDir dir;
    std::shared_ptr<store::Container> container;
    std::unique_ptr<store::DatabaseWorker> worker;
};

TEST_F(AgeHeatMapUseCaseTest, PublishesTheMapOfTheAreaWithEveryBand)
{
    AgeHeatMapUseCase useCase(*worker);
    EXPECT_EQ(useCase.heatMap().ages, ages::ageBands());
    EXPECT_EQ(worker->queuedJobs(), 0u) << "construction asks nothing of the worker";

    // heatMapUpdated counts each published result, heatMapChanged only those that alter the map.
    // Waiting on the former also works for a repeated read.
    QSignalSpy changed(&useCase, &AgeHeatMapUseCase::heatMapChanged);
    QSignalSpy updated(&useCase, &AgeHeatMapUseCase::heatMapUpdated);
    useCase.setAreaCode("E1");
    ASSERT_TRUE(test::waitFor([&] { return updated.count() == 1; }));
    EXPECT_EQ(changed.count(), 1);
    // Weeks are counted back from the newest day: 2021-05-27 to 2021-06-02 holds the 5 cases, the
    // seven days before it the 2. The row of E2 adds no week here.
    EXPECT_EQ(weekEndings(useCase.heatMap()), (std::vector<std::string>{"2021-06-02", "2021-05-26"}));
    // 00_04 is band 0.
    const auto &map = useCase.heatMap();
    ASSERT_EQ(map.weeks.size(), 2u);
    EXPECT_EQ(map.ages.size(), 19u);
    EXPECT_EQ(map.weeks[0].cells[0].cases, 5);
    // 2 cases among 10,000 people are 20 per 100,000.
    EXPECT_EQ(map.weeks[1].cells[0].rate, std::optional(20.0));
    EXPECT_EQ(map.weeks[0].cells[1].rate, std::nullopt) << "no population for 05_09";

    // Reading the same area again publishes a result but changes nothing.
    useCase.setAreaCode("E1");
    ASSERT_TRUE(test::waitFor([&] { return updated.count() == 2; }));
    EXPECT_EQ(changed.count(), 1);

    // An area the store does not know has no weeks; an empty code empties the map at once.
    useCase.setAreaCode("E9");
    ASSERT_TRUE(test::waitFor([&] { return updated.count() == 3; }));
    EXPECT_TRUE(useCase.heatMap().weeks.empty());
    useCase.setAreaCode("E1");
    // The map was empty after E9, so two weeks can only come from this new read.
    ASSERT_TRUE(test::waitFor([&] { return useCase.heatMap().weeks.size() == 2; }));
    useCase.setAreaCode("");
    EXPECT_TRUE(useCase.heatMap().weeks.empty());
}

TEST_F(AgeHeatMapUseCaseTest, TheNewestAreaWins)
{
    AgeHeatMapUseCase useCase(*worker);
    // Copies the weeks at each change, so a result of E1 would show here even if that of E2
    // replaced it soon after.
    std::vector<std::vector<std::string>> published;
    QObject::connect(&useCase, &AgeHeatMapUseCase::heatMapChanged,
                     [&] { published.push_back(weekEndings(useCase.heatMap())); });
    QSignalSpy updated(&useCase, &AgeHeatMapUseCase::heatMapUpdated);
    useCase.setAreaCode("E1");
    useCase.setAreaCode("E2");
    ASSERT_TRUE(test::waitFor([&] { return updated.count() == 1; }));
    // Let anything else that might still come arrive.
    ASSERT_TRUE(test::waitFor([&] { return worker->queuedJobs() == 0; }));
    // A finished job may have left its result in this thread's event queue, so an empty job queue
    // alone would not prove that nothing more arrives.
    QCoreApplication::processEvents();
    EXPECT_EQ(updated.count(), 1);
    EXPECT_EQ(published, (std::vector<std::vector<std::string>>{{"2021-03-01"}}));

    // A read on its way when the code is emptied publishes nothing.
    useCase.setAreaCode("E1");
    useCase.setAreaCode("");
    ASSERT_TRUE(test::waitFor([&] { return worker->queuedJobs() == 0; }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(useCase.heatMap().weeks.empty());
    // Still 1 from the first half: neither the dropped read nor the emptying emits heatMapUpdated.
    EXPECT_EQ(updated.count(), 1);
}

TEST_F(AgeHeatMapUseCaseTest, FollowsCommittedCaseRows)
{
    AgeHeatMapUseCase useCase(*worker);
    useCase.setAreaCode("E1");
    // The first map must be in place before the insert, so that the next change can only come from
    // the commit.
    ASSERT_TRUE(test::waitFor([&] { return useCase.heatMap().weeks.size() == 2; }));
    // A newer day moves every week's end: 2021-05-26 now falls in the week ending 2021-05-27.
    insertCases({{"00_04", "E1", 1, "2021-06-03"}});
    ASSERT_TRUE(test::waitFor(
        [&] { return !useCase.heatMap().weeks.empty() && useCase.heatMap().weeks[0].weekEnding == "2021-06-03"; }));
    EXPECT_EQ(weekEndings(useCase.heatMap()), (std::vector<std::string>{"2021-06-03", "2021-05-27"}));
    // The week ending 2021-06-03 starts on 2021-05-28 and takes both newer rows, 5 + 1.
    EXPECT_EQ(useCase.heatMap().weeks[0].cells[0].cases, 6);
    EXPECT_EQ(useCase.heatMap().weeks[1].cells[0].cases, 2);
}

TEST_F(AgeHeatMapUseCaseTest, DestroyedWhileAReadIsOnItsWay)
{
    {
        // The inner scope ends right after the request, so the destructor may run while the read
        // is still queued or running.
        AgeHeatMapUseCase useCase(*worker);
        useCase.setAreaCode("E1");
    }
    // The result, if it comes, finds no receiver; nothing is left waiting.
    ASSERT_TRUE(test::waitFor([&] { return worker->queuedJobs() == 0; }));
    QCoreApplication::processEvents();
}

} // namespace
