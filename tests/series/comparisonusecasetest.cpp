// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "series/comparisonusecase.h"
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

// E1 has a population for 00_04, E2 none at all; both have rows of 00_04.
class ComparisonUseCaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        container = store::Container::open(dir.file());
        worker = std::make_unique<store::DatabaseWorker>(container);
        auto context = container->newBackgroundContext();
        context->insert(store::AreaAgeDemographics{"00_04", "E1", 10000});
        // A name record is enough for a code to count as known, so E2 can be compared without a
        // population.
        context->insert(store::AreaCodeName{"E1", "One"});
        context->insert(store::AreaCodeName{"E2", "Two"});
        context->save();
        insertCases({{"00_04", "E1", 5, "2021-06-02"}, {"00_04", "E2", 7, "2021-06-02"}});
    }
    void insertCases(const std::vector<AreaAgeDateCases> &records) { test::insertCaseRecords(*container, records); }

    // Destruction runs backwards through these members, so the worker and this reference to the
    // container are gone before the directory.
    test::TempStoreDir dir;
    std::shared_ptr<store::Container> container;
    std::unique_ptr<store::DatabaseWorker> worker;
};

TEST_F(ComparisonUseCaseTest, PublishesWhatReadComparisonReadsAndFollowsCommits)
{
    ComparisonUseCase useCase(*worker);
    EXPECT_EQ(worker->queuedJobs(), 0u) << "construction asks nothing of the worker";
    // The spy is connected before the query is set, so the first result cannot be missed.
    QSignalSpy updated(&useCase, &ComparisonUseCase::comparisonUpdated);
    useCase.setQuery({"E2", "E1"}, {"00_04"});
    ASSERT_TRUE(test::waitFor([&] { return updated.count() == 1; }));
    ASSERT_TRUE(useCase.comparison());
    EXPECT_FALSE(useCase.error());
    // Runs the same query directly. Comparing the whole value shows that the trip through the
    // worker neither reorders the areas nor alters a figure.
    const auto expected = readComparison(container->toolContext(), {"E2", "E1"}, {"00_04"});
    ASSERT_TRUE(expected);
    EXPECT_EQ(*useCase.comparison(), std::get<Comparison>(*expected));
    const auto &areas = useCase.comparison()->areas;
    ASSERT_EQ(areas.size(), 2u);
    EXPECT_EQ(areas[0].area.id, "E2") << "in the order asked for";
    EXPECT_FALSE(areas[0].series.front().lastWeekCaseRate) << "no population, no rate";
    // 5 cases among 10,000 people are 50 per 100,000.
    EXPECT_EQ(areas[1].series.front().lastWeekCaseRate, 50.0);

    // A commit of case rows reads the comparison again.
    QSignalSpy changed(&useCase, &ComparisonUseCase::comparisonChanged);
    insertCases({{"00_04", "E1", 3, "2021-06-03"}});
    // The count is tested as at least 1, since the number of change signals is not the point; the
    // second row in the series of E1 shows that the commit was read.
    ASSERT_TRUE(
        test::waitFor([&] { return changed.count() >= 1 && useCase.comparison()->areas[1].series.size() == 2; }));
    // Both rows fall within one window of seven rows: 5 + 3 = 8.
    EXPECT_EQ(useCase.comparison()->areas[1].series.back().lastWeekCases, 8);
}

TEST_F(ComparisonUseCaseTest, ErrorsReplaceTheComparison)
{
    // The name only labels a failure; the codes are the input and the error is what the use case
    // must report for them.
    struct Case {
        const char *name;
        std::vector<std::string> codes;
        ComparisonError error;
    };
    using Kind = ComparisonError::Kind;
    // Errors about the length of the list carry no code, while a repeated or unknown area names
    // the code at fault.
    const Case cases[] = {
        {"no areas", {}, {Kind::NoAreas, {}}},
        {"six areas", {"A", "B", "C", "D", "E", "F"}, {Kind::TooManyAreas, {}}},
        {"repeated", {"E1", "E1"}, {Kind::RepeatedArea, "E1"}},
        {"unknown", {"E1", "X9"}, {Kind::UnknownArea, "X9"}},
    };
    ComparisonUseCase useCase(*worker);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each round first gets a valid comparison back, so its absence further down proves that
        // the error replaced it and is not left over from the round before.
        useCase.setQuery({"E1"}, {"00_04"});
        ASSERT_TRUE(test::waitFor([&] { return useCase.comparison().has_value(); }));
        useCase.setQuery(c.codes, {"00_04"});
        ASSERT_TRUE(test::waitFor([&] { return useCase.error().has_value(); }));
        EXPECT_EQ(*useCase.error(), c.error);
        EXPECT_FALSE(useCase.comparison());
    }
}

TEST_F(ComparisonUseCaseTest, TheNewestRequestWins)
{
    ComparisonUseCase useCase(*worker);
    QSignalSpy updated(&useCase, &ComparisonUseCase::comparisonUpdated);
    useCase.setQuery({"E2"}, {"00_04"});
    useCase.setQuery({"E1"}, {"00_04"});
    // Waiting for the signal alone could end while the other request is still queued, and the
    // count below would then be taken too early.
    ASSERT_TRUE(test::waitFor([&] { return updated.count() >= 1 && worker->queuedJobs() == 0; }));
    ASSERT_TRUE(useCase.comparison());
    ASSERT_EQ(useCase.comparison()->areas.size(), 1u);
    // The two requests differ in their area, so the id tells which of them was published.
    EXPECT_EQ(useCase.comparison()->areas[0].area.id, "E1");
    EXPECT_EQ(updated.count(), 1) << "the superseded request published nothing";
}

} // namespace
