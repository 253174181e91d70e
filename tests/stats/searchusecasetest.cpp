// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "stats/searchusecase.h"
#include "stats/weeklyrates.h"
#include "store/databaseworker.h"
#include "store/storehandle.h"
#include "storefixture.h"

#include <QSignalSpy>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <thread>

using tessaly::stats::Area;
using tessaly::stats::SearchUseCase;
using tessaly::test::StatsStore;
using tessaly::test::waitFor;

namespace {

using tessaly::test::namesOf;

// Three areas with two weeks of rows for "10_14": against 20 cases the week before, "Avon" has 10
// (-50 %), "Bath" 30 (+50 %) and "Bristol" 50 (+150 %, 20 per 100,000 of 250,000 people).
void fillThreeAreas(StatsStore &store)
{
    store.name("E1", "Avon");
    store.name("E2", "Bath");
    store.name("E3", "Bristol");
    for (const char *code : {"E1", "E2", "E3"})
        store.populations(code, {{"05_09", 100000}, {"10_14", 250000}});
    store.cases("E1", "10_14", {2, 2, 2, 2, 1, 1, 0, 4, 4, 4, 4, 2, 2, 0}, "2021-11-29");
    store.cases("E2", "10_14", {6, 6, 6, 6, 3, 3, 0, 4, 4, 4, 4, 2, 2, 0}, "2021-11-30");
    store.cases("E3", "10_14", {10, 10, 10, 10, 5, 5, 0, 4, 4, 4, 4, 2, 2, 0}, "2021-11-28");
}

// Waits until the newest run has finished or failed.
bool settle(SearchUseCase &search)
{
    QSignalSpy finished(&search, &SearchUseCase::runFinished);
    QSignalSpy failed(&search, &SearchUseCase::runFailed);
    return waitFor([&] { return finished.count() + failed.count() > 0; });
}

} // namespace

TEST(SearchUseCase, FirstRunListsEveryAreaWithoutRates)
{
    StatsStore store;
    fillThreeAreas(store);
    tessaly::store::DatabaseWorker worker(store.container());
    SearchUseCase search(worker);
    ASSERT_TRUE(settle(search));
    EXPECT_EQ(namesOf(search.areas()), (std::vector<std::string>{"Avon", "Bath", "Bristol"}));
    for (const auto &area : search.areas()) {
        EXPECT_FALSE(area.lastWeekCaseRate);
        EXPECT_FALSE(area.lastWeekCaseGrowth);
        EXPECT_EQ(area.populationsForAges.at("10_14"), 250000);
    }
    EXPECT_FALSE(search.growthStats());
    EXPECT_FALSE(search.lastDate());
}

TEST(SearchUseCase, RunPublishesInItsOrderAndEndsWithStatistics)
{
    StatsStore store;
    fillThreeAreas(store);
    tessaly::store::DatabaseWorker worker(store.container());
    SearchUseCase search(worker);
    ASSERT_TRUE(settle(search));

    std::vector<std::string> events;
    auto record = [&](const char *what) {
        return [&events, &search, what] {
            std::string event = what;
            if (event == "areas") {
                const bool rated = !search.areas().empty() && search.areas().front().lastWeekCaseRate;
                event += rated ? "+rates" : "";
            } else if (event == "stats") {
                event += search.growthStats() ? "+" : "-";
            } else if (event == "date") {
                event += search.lastDate() ? "+" : "-";
            }
            events.push_back(event);
        };
    };
    QObject::connect(&search, &SearchUseCase::areasChanged, record("areas"));
    QObject::connect(&search, &SearchUseCase::growthStatsChanged, record("stats"));
    QObject::connect(&search, &SearchUseCase::lastDateChanged, record("date"));
    QObject::connect(&search, &SearchUseCase::runFinished, record("finished"));

    search.setAges({"10_14"});
    ASSERT_TRUE(settle(search));
    EXPECT_EQ(events, (std::vector<std::string>{"areas", "stats-", "date-", "areas", "areas+rates", "stats+", "date+",
                                                "finished"}));

    ASSERT_EQ(search.areas().size(), 3u);
    EXPECT_EQ(search.areas()[0].lastWeekCaseGrowth, -0.5);
    EXPECT_EQ(search.areas()[1].lastWeekCaseGrowth, 0.5);
    EXPECT_EQ(search.areas()[2].lastWeekCaseGrowth, 1.5);
    EXPECT_EQ(search.areas()[2].lastWeekCaseRate, 20.0);
    const auto expected =
        tessaly::stats::DistributionStats::compute({-0.5, 0.5, 1.5}, tessaly::stats::growthBucketBoundaries);
    EXPECT_EQ(search.growthStats(), expected);
    EXPECT_EQ(search.lastDate(), "2021-11-30") << "the newest date over all listed areas";
}

TEST(SearchUseCase, TheDateFollowsTheListedAreasNotTheirOrder)
{
    StatsStore store;
    fillThreeAreas(store); // newest rows: Avon 2021-11-29, Bath 2021-11-30, Bristol 2021-11-28
    tessaly::store::DatabaseWorker worker(store.container());
    SearchUseCase search(worker);
    search.setAges({"10_14"});
    ASSERT_TRUE(settle(search));
    const std::pair<const char *, const char *> cases[] = {
        {"", "2021-11-30"},  {"B", "2021-11-30"}, // Bath and Bristol: Bristol is listed last
        {"v", "2021-11-29"}, {"Bristol", "2021-11-28"}, {"", "2021-11-30"},
    };
    for (const auto &[text, expected] : cases) {
        search.setSearchString(text);
        ASSERT_TRUE(settle(search)) << text;
        EXPECT_EQ(search.lastDate(), expected) << "search text \"" << text << '"';
    }
}

TEST(SearchUseCase, OnlyTheNewestRunPublishesAfterItStarts)
{
    StatsStore store;
    fillThreeAreas(store);
    for (int i = 0; i < 200; ++i)
        store.name("X" + std::to_string(i), "Avonmouth " + std::to_string(i));
    tessaly::store::DatabaseWorker worker(store.container());
    SearchUseCase search(worker);
    search.setAges({"10_14"});
    ASSERT_TRUE(settle(search));

    std::vector<std::vector<std::string>> published;
    QObject::connect(&search, &SearchUseCase::areasChanged, [&] { published.push_back(namesOf(search.areas())); });
    const auto before = namesOf(search.areas());
    for (int round = 0; round < 20; ++round) {
        published.clear();
        search.setSearchString("avon");
        search.setSearchString("BRI");
        ASSERT_TRUE(settle(search));
        for (const auto &list : published)
            EXPECT_TRUE(list == before || list == std::vector<std::string>{"Bristol"})
                << "round " << round << ": a list of " << list.size() << " areas from a cancelled run";
        EXPECT_EQ(namesOf(search.areas()), std::vector<std::string>{"Bristol"});
        search.setSearchString("");
        ASSERT_TRUE(settle(search));
    }
}

TEST(SearchUseCase, ResultsQueuedByACancelledRunAreDropped)
{
    StatsStore store;
    fillThreeAreas(store);
    tessaly::store::DatabaseWorker worker(store.container());
    SearchUseCase search(worker);
    search.setAges({"10_14"});
    ASSERT_TRUE(settle(search));

    std::vector<std::vector<std::string>> published;
    QObject::connect(&search, &SearchUseCase::areasChanged, [&] { published.push_back(namesOf(search.areas())); });
    search.setSearchString("avon");
    // Without letting the main thread take any of it, wait until the first run has queued all its
    // results; the second assignment then cancels a run whose results are already on their way.
    QDeadlineTimer deadline(20000);
    while (search.runsInFlight() > 0 && !deadline.hasExpired())
        QThread::yieldCurrentThread();
    ASSERT_EQ(search.runsInFlight(), 0u);
    search.setSearchString("BRI");
    ASSERT_TRUE(settle(search));
    for (const auto &list : published)
        EXPECT_NE(list, std::vector<std::string>{"Avon"});
    EXPECT_EQ(namesOf(search.areas()), std::vector<std::string>{"Bristol"});
}

TEST(SearchUseCase, TextAlwaysReRunsAgesOnlyWhenDifferent)
{
    StatsStore store;
    fillThreeAreas(store);
    tessaly::store::DatabaseWorker worker(store.container());
    SearchUseCase search(worker);
    const auto runs = search.runsStarted();
    EXPECT_EQ(runs, 1u) << "construction runs once";

    search.setSearchString("");
    EXPECT_EQ(search.runsStarted(), runs + 1) << "the same text re-runs";
    search.setAges({});
    EXPECT_EQ(search.runsStarted(), runs + 1) << "the same (empty) ages do not";
    search.setAges({"05_09", "10_14"});
    EXPECT_EQ(search.runsStarted(), runs + 2);
    search.setAges({"05_09", "10_14"});
    EXPECT_EQ(search.runsStarted(), runs + 2);
    search.setAges({"10_14", "05_09"});
    EXPECT_EQ(search.runsStarted(), runs + 3) << "order counts";
    ASSERT_TRUE(settle(search));
}

TEST(SearchUseCase, StoreResetStartsARunWithTheCurrentTextAndAges)
{
    StatsStore store;
    fillThreeAreas(store);
    tessaly::store::DatabaseWorker worker(store.container());
    SearchUseCase search(worker);
    search.setSearchString("b");
    search.setAges({"10_14"});
    ASSERT_TRUE(settle(search));
    ASSERT_EQ(namesOf(search.areas()), (std::vector<std::string>{"Bath", "Bristol"}));

    // An import on a worker thread stores a new area and resets the store, as the importer does.
    // The run it starts may finish while the test waits for its start, so count finishes from here.
    const auto runs = search.runsStarted();
    QSignalSpy finished(&search, &SearchUseCase::runFinished);
    std::thread importer([&] {
        store.name("E4", "Barnstaple");
        store.populations("E4", {{"10_14", 1000}});
        store.cases("E4", "10_14", {1}, "2021-12-01");
        tessaly::store::StoreHandle(store.container()).reset();
    });
    ASSERT_TRUE(waitFor([&] { return search.runsStarted() > runs; }));
    importer.join();
    // The population's commit starts a run of its own before the reset does; the reset's run,
    // which sees the case rows too, is the one that ends with the rate.
    ASSERT_TRUE(waitFor([&] {
        return finished.count() > 0 && search.runsInFlight() == 0 && search.areas().size() == 3 &&
               search.areas()[0].lastWeekCaseRate;
    }));
    EXPECT_EQ(namesOf(search.areas()), (std::vector<std::string>{"Barnstaple", "Bath", "Bristol"}));
    EXPECT_EQ(search.areas()[0].lastWeekCaseRate, 100.0);
}

TEST(SearchUseCase, PopulationsStoredAfterTheLastRunBringTheRates)
{
    // Case rows and names, as a first import leaves them while the population file is still
    // being read: the list has no rates yet.
    StatsStore store;
    store.name("E1", "Avon");
    store.cases("E1", "10_14", {1, 1, 1, 1, 1, 1, 1});
    tessaly::store::DatabaseWorker worker(store.container());
    SearchUseCase search(worker);
    search.setAges({"10_14"});
    ASSERT_TRUE(settle(search));
    ASSERT_EQ(search.areas().size(), 1u);
    EXPECT_FALSE(search.areas()[0].lastWeekCaseRate);

    // The populations are stored afterwards, with no import page to start a run.
    store.populations("E1", {{"10_14", 7000}});
    ASSERT_TRUE(waitFor([&] { return search.areas().size() == 1 && search.areas()[0].lastWeekCaseRate; }));
    EXPECT_EQ(search.areas()[0].lastWeekCaseRate, 100.0);
}

TEST(SearchUseCase, NoAgesMeansNoRatesAndNoStatistics)
{
    StatsStore store;
    fillThreeAreas(store);
    tessaly::store::DatabaseWorker worker(store.container());
    SearchUseCase search(worker);
    search.setAges({"10_14"});
    ASSERT_TRUE(settle(search));
    ASSERT_TRUE(search.growthStats());

    search.setAges({});
    ASSERT_TRUE(settle(search));
    EXPECT_EQ(search.areas().size(), 3u);
    for (const auto &area : search.areas())
        EXPECT_FALSE(area.lastWeekCaseRate || area.lastWeekCaseGrowth) << area.name;
    EXPECT_FALSE(search.growthStats());
    EXPECT_FALSE(search.lastDate());
}

TEST(SearchUseCase, AreasWithoutRowsStayOutOfTheStatistics)
{
    StatsStore store;
    fillThreeAreas(store);
    store.name("E9", "Zennor"); // last in name order, no case rows, no population
    tessaly::store::DatabaseWorker worker(store.container());
    SearchUseCase search(worker);
    search.setAges({"10_14"});
    ASSERT_TRUE(settle(search));
    ASSERT_EQ(search.areas().size(), 4u);
    EXPECT_FALSE(search.areas()[3].lastWeekCaseRate);
    EXPECT_FALSE(search.areas()[3].lastWeekCaseGrowth);
    ASSERT_TRUE(search.growthStats());
    EXPECT_EQ(search.growthStats()->count, 3);
    EXPECT_EQ(search.lastDate(), "2021-11-30");
}

TEST(SearchUseCase, FailedFetchKeepsTheLastGoodFiguresAndCarriesOn)
{
    StatsStore store;
    fillThreeAreas(store);
    tessaly::store::DatabaseWorker worker(store.container());
    SearchUseCase search(worker);
    search.setAges({"10_14"});
    ASSERT_TRUE(settle(search));
    const auto goodAreas = search.areas();
    const auto goodStats = search.growthStats();
    const auto goodDate = search.lastDate();
    ASSERT_TRUE(goodStats);

    // Another program breaks the store under the search: the rate step's fetch now fails.
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(store.file().c_str(), &db), SQLITE_OK);
    // The search's own connection may still be finishing a read; wait for the lock as a program would.
    sqlite3_busy_timeout(db, 10000);
    ASSERT_EQ(sqlite3_exec(db, "DROP TABLE AreaAgeDateCases", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);

    QSignalSpy failed(&search, &SearchUseCase::runFailed);
    testing::internal::CaptureStderr();
    // Typing filters the rates already computed; a refresh reads the store again.
    search.updateResults();
    const bool sawFailure = waitFor([&] { return failed.count() > 0; });
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(sawFailure);
    EXPECT_NE(err.find("AreaAgeDateCases"), std::string::npos) << err;
    EXPECT_EQ(search.areas(), goodAreas);
    EXPECT_EQ(search.growthStats(), goodStats);
    EXPECT_EQ(search.lastDate(), goodDate);

    // The next run still works as far as the store allows.
    search.setAges({});
    ASSERT_TRUE(settle(search));
    EXPECT_EQ(search.areas().size(), 3u);
}

TEST(SearchUseCase, GoesAwayWhileRunsAreInFlight)
{
    StatsStore store;
    fillThreeAreas(store);
    tessaly::store::DatabaseWorker worker(store.container());
    for (int i = 0; i < 5; ++i) {
        auto search = std::make_unique<SearchUseCase>(worker);
        search->setAges({"10_14"});
        search->setSearchString("a");
        search->setSearchString("b");
        search.reset(); // its runs are still queued or running on the worker; their results must be dropped
        tessaly::store::StoreHandle(store.container()).reset();
        QCoreApplication::processEvents();
    }
}

TEST(SearchUseCase, TypingFiltersTheKeptRatesUntilTheStoreChanges)
{
    StatsStore store;
    fillThreeAreas(store);
    tessaly::store::DatabaseWorker worker(store.container());
    SearchUseCase search(worker);
    search.setAges({"10_14"});
    ASSERT_TRUE(settle(search));
    const auto computations = search.computationsStarted();
    const auto rates = search.rates();
    ASSERT_TRUE(rates);

    struct Case {
        const char *text;
        std::vector<std::string> names;
        const char *lastDate;
    };
    const Case cases[] = {{"b", {"Bath", "Bristol"}, "2021-11-30"},
                          {"BRI", {"Bristol"}, "2021-11-28"},
                          {"x", {}, nullptr},
                          {"", {"Avon", "Bath", "Bristol"}, "2021-11-30"}};
    for (const auto &c : cases) {
        search.setSearchString(c.text);
        ASSERT_TRUE(settle(search)) << c.text;
        EXPECT_EQ(namesOf(search.areas()), c.names) << c.text;
        EXPECT_EQ(search.lastDate(), c.lastDate ? std::optional<std::string>(c.lastDate) : std::nullopt) << c.text;
        EXPECT_EQ(search.growthStats()->count, int(c.names.size())) << c.text;
    }
    EXPECT_EQ(search.computationsStarted(), computations) << "typing reads no store";
    EXPECT_EQ(search.rates(), rates);

    // A commit without a reset (another program's write, say) makes the next keystroke compute.
    QSignalSpy committed(&worker, &tessaly::store::DatabaseWorker::casesCommitted);
    store.cases("E1", "10_14", {100}, "2021-12-02");
    ASSERT_TRUE(waitFor([&] { return committed.count() > 0; }));
    search.setSearchString("avon");
    ASSERT_TRUE(settle(search));
    EXPECT_EQ(search.lastDate(), "2021-12-02");
    EXPECT_GT(search.computationsStarted(), computations);
}

// While the store is busy, resets bring at most one computation at a time and at most one per
// interval; typing filters the last table; the end of the busy time computes what is missing.
TEST(SearchUseCase, ABusyStoreIsFollowedOneComputationAtATime)
{
    StatsStore store;
    fillThreeAreas(store);
    tessaly::store::DatabaseWorker worker(store.container());
    SearchUseCase search(worker);
    search.setAges({"10_14"});
    ASSERT_TRUE(settle(search));

    // Without an interval: never two computations in flight, however fast the resets come.
    search.setBusyRefreshInterval(std::chrono::milliseconds(0));
    search.setStoreBusy(true);
    std::size_t mostInFlight = 0;
    int resetsSeen = 0;
    QObject::connect(&worker, &tessaly::store::DatabaseWorker::storeReset, [&] {
        ++resetsSeen;
        mostInFlight = std::max(mostInFlight, search.runsInFlight());
    });
    std::thread importer([&] {
        for (int page = 0; page < 30; ++page) {
            store.cases("E2", "10_14", {page}, "2021-12-01");
            tessaly::store::StoreHandle(store.container()).reset();
        }
    });
    ASSERT_TRUE(waitFor([&] { return resetsSeen == 30; }));
    importer.join();
    EXPECT_LE(mostInFlight, 1u);
    ASSERT_TRUE(
        waitFor([&] { return search.runsInFlight() == 0 && search.rates()->areas[1].newestDate == "2021-12-01"; }));
    EXPECT_EQ(search.rates()->areas[1].newestDate, "2021-12-01") << "the last reset is followed";
    EXPECT_EQ(search.lastDate(), "2021-12-01");

    // With a long interval: resets wait; typing filters the kept table.
    search.setBusyRefreshInterval(std::chrono::hours(1));
    const auto computations = search.computationsStarted();
    resetsSeen = 0;
    store.cases("E3", "10_14", {7}, "2021-12-03");
    tessaly::store::StoreHandle(store.container()).reset();
    tessaly::store::StoreHandle(store.container()).reset();
    ASSERT_TRUE(waitFor([&] { return resetsSeen == 2; }));
    search.setSearchString("bri");
    ASSERT_TRUE(settle(search));
    EXPECT_EQ(namesOf(search.areas()), std::vector<std::string>{"Bristol"});
    EXPECT_EQ(search.lastDate(), "2021-11-28") << "the table of before the changes";
    EXPECT_EQ(search.computationsStarted(), computations);

    // The end of the busy time computes once, at once.
    search.setStoreBusy(false);
    EXPECT_EQ(search.computationsStarted(), computations + 1);
    ASSERT_TRUE(settle(search));
    EXPECT_EQ(search.lastDate(), "2021-12-03");
    search.setStoreBusy(true);
    search.setStoreBusy(false);
    EXPECT_EQ(search.computationsStarted(), computations + 1) << "nothing changed since";
}
