// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "series/dateusecase.h"
#include "store/container.h"
#include "store/databaseworker.h"
#include "store/storehandle.h"
#include "support/storesupport.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QSignalSpy>
#include <QThread>

#include <atomic>
#include <filesystem>
#include <future>
#include <thread>

using namespace tessaly;
using namespace tessaly::series;
using stats::Area;
using store::AreaAgeDateCases;

namespace {

std::size_t threadCount()
{
    std::size_t n = 0;
    for ([[maybe_unused]] const auto &entry : std::filesystem::directory_iterator("/proc/self/task"))
        ++n;
    return n;
}

Area area(std::string code, std::map<std::string, std::int32_t> populations)
{
    return Area{"Area " + code, std::move(code), std::move(populations), std::nullopt, std::nullopt, {}};
}

std::vector<std::int32_t> lastWeekCases(const DateSeries &model)
{
    std::vector<std::int32_t> out;
    for (const auto &row : model.cases)
        out.push_back(row.lastWeekCases);
    return out;
}

std::vector<std::string> dates(const DateSeries &model)
{
    std::vector<std::string> out;
    for (const auto &row : model.cases)
        out.push_back(row.date);
    return out;
}

class DateUseCaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        container = store::Container::open(dir.file());
        worker = std::make_unique<store::DatabaseWorker>(container);
    }

    static void insertInto(store::Container &target, const std::vector<AreaAgeDateCases> &records)
    {
        test::insertCaseRecords(target, records);
    }
    void insertCases(const std::vector<AreaAgeDateCases> &records) { insertInto(*container, records); }

    // Two areas with two bands each, a third area and a third band that are never selected.
    void storeSample()
    {
        insertCases({
            {"00_04", "E1", 1, "2021-05-31"},
            {"05_09", "E1", 2, "2021-05-31"},
            {"00_04", "E2", 4, "2021-05-31"},
            {"10_14", "E1", 100, "2021-05-31"},
            {"00_04", "E3", 100, "2021-05-31"},
            {"00_04", "E1", 8, "2021-06-01"},
            {"05_09", "E2", 16, "2021-06-01"},
            {"05_09", "E1", 32, "2021-06-03"},
        });
    }
    std::vector<Area> sampleAreas() const
    {
        return {area("E1", {{"00_04", 1000}, {"05_09", 1000}, {"10_14", 7}}),
                area("E2", {{"00_04", 500}, {"05_09", 500}})};
    }

    test::TempStoreDir dir;
    std::shared_ptr<store::Container> container;
    std::unique_ptr<store::DatabaseWorker> worker;
};

TEST_F(DateUseCaseTest, ConstructionAndPartialSelectionsStartNothing)
{
    const auto threadsBefore = threadCount();
    DateUseCase useCase(*worker);
    useCase.setAreas(sampleAreas());
    useCase.setAges({});
    QCoreApplication::processEvents();
    EXPECT_FALSE(useCase.isLive());
    EXPECT_EQ(worker->queuedJobs(), 0u) << "nothing was asked of the worker";
    EXPECT_EQ(threadCount(), threadsBefore);
    EXPECT_TRUE(useCase.dateSeries().cases.empty());
    EXPECT_FALSE(useCase.casesSince().has_value());
}

TEST_F(DateUseCaseTest, PublishesTheSeriesOfTheSelectedAreasAndAges)
{
    storeSample();
    DateUseCase useCase(*worker);
    QSignalSpy seriesSpy(&useCase, &DateUseCase::dateSeriesChanged);
    useCase.setAreas(sampleAreas());
    useCase.setAges({"00_04", "05_09"});
    EXPECT_EQ(useCase.selectedPopulation(), 3000);
    ASSERT_TRUE(test::waitFor([&] { return useCase.casesSince().has_value() && !useCase.dateSeries().cases.empty(); }));

    const auto &rows = useCase.dateSeries().cases;
    EXPECT_EQ(dates(useCase.dateSeries()), std::vector<std::string>({"2021-05-31", "2021-06-01", "2021-06-03"}));
    EXPECT_EQ(rows[0].cases, 7);
    EXPECT_EQ(rows[1].cases, 24);
    EXPECT_EQ(rows[2].cases, 32);
    EXPECT_EQ(lastWeekCases(useCase.dateSeries()), std::vector<std::int32_t>({7, 31, 63}));
    EXPECT_EQ(*rows[2].lastWeekCaseRate, 63.0 / 3000.0 * 100000.0);
    EXPECT_EQ(*useCase.casesSince(), (CasesSince{63, 56, 63.0 / 3000.0, 56.0 / 3000.0}));
    EXPECT_EQ(seriesSpy.count(), 1);
}

TEST_F(DateUseCaseTest, EmptyingTheAgesClearsAtOnceAndLaterChangesBringOnlyCasesSinceBack)
{
    storeSample();
    DateUseCase useCase(*worker);
    useCase.setAreas(sampleAreas());
    useCase.setAges({"00_04"});
    ASSERT_TRUE(test::waitFor([&] { return useCase.casesSince().has_value(); }));
    ASSERT_FALSE(useCase.dateSeries().cases.empty());

    useCase.setAges({});
    EXPECT_TRUE(useCase.dateSeries().cases.empty());
    EXPECT_FALSE(useCase.casesSince().has_value());

    // The query still follows its last selection (E1, E2 in 00_04); with no ages selected the
    // population is 0, so there are no shares.
    insertCases({{"00_04", "E1", 5, "2021-06-04"}});
    ASSERT_TRUE(test::waitFor([&] { return useCase.casesSince().has_value(); }));
    EXPECT_EQ(*useCase.casesSince(), (CasesSince{18, 13, std::nullopt, std::nullopt}));
    QCoreApplication::processEvents();
    EXPECT_TRUE(useCase.dateSeries().cases.empty());
}

TEST_F(DateUseCaseTest, ChangingTheAreasRepointsTheSeries)
{
    storeSample();
    DateUseCase useCase(*worker);
    useCase.setAges({"00_04", "05_09"});
    useCase.setAreas({sampleAreas()[0]});
    ASSERT_TRUE(test::waitFor([&] { return useCase.dateSeries().cases.size() == 3; }));
    useCase.setAreas({sampleAreas()[1]});
    ASSERT_TRUE(test::waitFor([&] { return useCase.dateSeries().cases.size() == 2; }));
    EXPECT_EQ(dates(useCase.dateSeries()), std::vector<std::string>({"2021-05-31", "2021-06-01"}));
    EXPECT_EQ(lastWeekCases(useCase.dateSeries()), std::vector<std::int32_t>({4, 20}));
    ASSERT_TRUE(test::waitFor([&] { return useCase.casesSince() && useCase.casesSince()->casesMar2020 == 20; }));
    EXPECT_EQ(useCase.casesSince()->proportionMar2020, 20.0 / 1000.0);
}

// The details screen shows "-" for the rate and the shares of such a selection, as the list does.
TEST_F(DateUseCaseTest, ASelectedBandWithoutPopulationGivesCountsButNoRatesOrShares)
{
    storeSample();
    DateUseCase useCase(*worker);
    useCase.setAreas({sampleAreas()[0], area("E2", {{"00_04", 500}})}); // E2 lacks 05_09
    useCase.setAges({"00_04", "05_09"});
    EXPECT_FALSE(useCase.selectedPopulation());
    ASSERT_TRUE(
        test::waitFor([&] { return useCase.casesSince().has_value() && useCase.dateSeries().cases.size() == 3; }));
    EXPECT_EQ(lastWeekCases(useCase.dateSeries()), std::vector<std::int32_t>({7, 31, 63}));
    for (const auto &row : useCase.dateSeries().cases)
        EXPECT_FALSE(row.lastWeekCaseRate) << row.date;
    EXPECT_EQ(*useCase.casesSince(), (CasesSince{63, 56, std::nullopt, std::nullopt}));
}

TEST_F(DateUseCaseTest, AssigningTheSameAreasAgainFetchesAgain)
{
    storeSample();
    DateUseCase useCase(*worker);
    useCase.setAges({"00_04"});
    useCase.setAreas(sampleAreas());
    ASSERT_TRUE(test::waitFor([&] { return useCase.dateSeries().cases.size() == 2; }));

    // Stored through a second container on the same file, so no change announcement reaches
    // the use case's own store: only a new fetch can see it.
    auto other = store::Container::open(dir.file());
    insertInto(*other, {{"00_04", "E2", 1, "2021-06-09"}});
    QCoreApplication::processEvents();
    EXPECT_EQ(useCase.dateSeries().cases.size(), 2u);

    useCase.setAreas(sampleAreas());
    ASSERT_TRUE(test::waitFor([&] { return useCase.dateSeries().cases.size() == 3; }));
}

TEST_F(DateUseCaseTest, NewDaysStoredByAnImportUpdateTheOpenSeries)
{
    storeSample();
    DateUseCase useCase(*worker);
    useCase.setAreas(sampleAreas());
    useCase.setAges({"00_04", "05_09"});
    ASSERT_TRUE(test::waitFor([&] { return useCase.dateSeries().cases.size() == 3; }));

    // What a case import does per page, from its own thread: batch insert, then reset.
    auto import = std::async(std::launch::async, [&] {
        insertCases({{"00_04", "E1", 10, "2021-06-04"}, {"05_09", "E2", 20, "2021-06-05"}});
        store::StoreHandle(container).reset();
    });
    ASSERT_TRUE(test::waitFor([&] { return useCase.dateSeries().cases.size() == 5; }));
    import.get();
    EXPECT_EQ(lastWeekCases(useCase.dateSeries()), std::vector<std::int32_t>({7, 31, 63, 73, 93}));
    ASSERT_TRUE(test::waitFor([&] { return useCase.casesSince() && useCase.casesSince()->casesMar2020 == 93; }));
}

struct PopulationCase {
    const char *name;
    std::vector<Area> areas;
    std::vector<std::string> ages;
    std::optional<std::int64_t> expected;
};

class SelectedPopulation : public DateUseCaseTest, public ::testing::WithParamInterface<PopulationCase> {};

TEST_P(SelectedPopulation, SumsTheSelectedBandsOverTheSelectedAreas)
{
    DateUseCase useCase(*worker);
    // Ages first, so that no query starts while the areas are still empty.
    useCase.setAges(GetParam().ages);
    useCase.setAreas(GetParam().areas);
    EXPECT_EQ(useCase.selectedPopulation(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    DateUseCase, SelectedPopulation,
    ::testing::Values(PopulationCase{"NoAges", {area("E1", {{"00_04", 5}})}, {}, 0},
                      PopulationCase{"NoAreas", {}, {"00_04"}, 0},
                      PopulationCase{"TwoAreasTwoBands",
                                     {area("E1", {{"00_04", 5}, {"05_09", 6}, {"90+", 100}}),
                                      area("E2", {{"00_04", 7}, {"05_09", 8}})},
                                     {"00_04", "05_09"},
                                     26},
                      PopulationCase{"AnAreaLackingABandLeavesNoPopulation",
                                     {area("E1", {{"00_04", 5}}), area("E2", {{"00_04", 7}, {"05_09", 8}})},
                                     {"00_04", "05_09"},
                                     std::nullopt},
                      PopulationCase{"AnAreaWithoutPopulationRecords", {area("E1", {})}, {"00_04"}, std::nullopt},
                      PopulationCase{"ZeroIsAPopulation", {area("E1", {{"00_04", 0}})}, {"00_04"}, 0},
                      // Each area stays within 32 bits; their sum does not need to.
                      PopulationCase{"SumBeyondThirtyTwoBits",
                                     {area("E1", {{"00_04", 2'000'000'000}}), area("E2", {{"00_04", 2'000'000'000}})},
                                     {"00_04"},
                                     4'000'000'000}),
    [](const auto &info) { return std::string(info.param.name); });

// Requests made faster than the worker serves them: only the newest one's series is published,
// whether an older one was still queued, running, or already on its way back.
TEST_F(DateUseCaseTest, OnlyTheNewestRequestPublishes)
{
    storeSample();
    DateUseCase useCase(*worker);
    useCase.setAges({"00_04", "05_09"});
    std::vector<std::vector<std::string>> published;
    QObject::connect(&useCase, &DateUseCase::dateSeriesChanged,
                     [&] { published.push_back(dates(useCase.dateSeries())); });
    QSignalSpy updated(&useCase, &DateUseCase::seriesUpdated);
    for (int round = 0; round < 50; ++round) {
        useCase.setAreas({sampleAreas()[round % 2]});
        // Let a run finish and queue its result now and then, without letting the UI thread take it.
        if (round % 10 == 0) {
            QDeadlineTimer deadline(20000);
            while (worker->queuedJobs() > 0 && !deadline.hasExpired())
                QThread::yieldCurrentThread();
            ASSERT_EQ(worker->queuedJobs(), 0u);
        }
    }
    useCase.setAreas({sampleAreas()[1]});
    ASSERT_TRUE(test::waitFor([&] { return updated.count() > 0; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(updated.count(), 1) << "superseded requests publish nothing";
    ASSERT_EQ(published.size(), 1u);
    EXPECT_EQ(published.front(), std::vector<std::string>({"2021-05-31", "2021-06-01"}));
}

// A burst of commits while the worker is busy costs at most a few reads and ends on the newest state.
TEST_F(DateUseCaseTest, ABurstOfCommitsEndsOnTheNewestState)
{
    storeSample();
    DateUseCase useCase(*worker);
    useCase.setAreas(sampleAreas());
    useCase.setAges({"00_04"});
    ASSERT_TRUE(test::waitFor([&] { return useCase.casesSince().has_value(); }));
    const auto before = useCase.recomputeCount();
    auto import = std::async(std::launch::async, [&] {
        for (int day = 1; day <= 20; ++day)
            insertCases({{"00_04", "E1", day, "2021-07-" + std::string(day < 10 ? "0" : "") + std::to_string(day)}});
    });
    import.get();
    ASSERT_TRUE(test::waitFor([&] { return useCase.casesSince() && useCase.casesSince()->casesMar2020 == 13 + 210; }));
    // The main thread was busy for the whole burst, so its twenty announcements are read as one.
    EXPECT_LE(useCase.recomputeCount() - before, 2u);
    EXPECT_EQ(useCase.dateSeries().cases.back().date, "2021-07-20");
}

// Opening and closing a details screen many times must leave no thread or work behind.
TEST_F(DateUseCaseTest, CreatingAndDestroyingLeavesNoThreadOrWorkBehind)
{
    storeSample();
    const auto threadsBefore = threadCount();
    for (int cycle = 0; cycle < 200; ++cycle) {
        auto useCase = std::make_unique<DateUseCase>(*worker);
        useCase->setAreas(sampleAreas());
        useCase->setAges({"00_04", "05_09"});
        // Every other cycle the screen closes before its first series arrived.
        if (cycle % 2 == 0) {
            ASSERT_TRUE(test::waitFor([&] { return useCase->casesSince().has_value(); }));
        }
        if (cycle % 50 == 0)
            insertCases({{"00_04", "E1", cycle, "2021-07-01"}});
    }
    // What the closed screens had asked for drains away; their results are dropped.
    ASSERT_TRUE(test::waitFor([&] { return worker->queuedJobs() == 0; }));
    // Commits after they closed ask the worker for nothing.
    insertCases({{"00_04", "E1", 1, "2021-07-02"}});
    QCoreApplication::processEvents();
    EXPECT_EQ(worker->queuedJobs(), 0u);
    EXPECT_EQ(threadCount(), threadsBefore);
}

} // namespace
