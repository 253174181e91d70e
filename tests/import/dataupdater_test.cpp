// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Case-data updates over real loopback HTTP against the sample service.

#include "import/dataupdater.h"
#include "import/http.h"
#include "import/printable.h"
#include "import/updatejob.h"
#include "store/container.h"
#include "store/storenotifier.h"
#include "support/testsupport.h"
#include "tools/sampleservice/sampleservice.h"

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <tuple>

using namespace tessaly;
using namespace tessaly::importer;
using sampleservice::Fault;
using sampleservice::SampleService;
using sampleservice::ServiceOptions;
using sampleservice::World;

namespace {

// The "structure" value as the request carries it.
const std::string encodedStructure =
    "%7B%22date%22%3A%22date%22%2C%22areaName%22%3A%22areaName%22%2C%22areaCode%22%3A%22"
    "areaCode%22%2C%22cases%22%3A%22newCasesBySpecimenDateAgeDemographics%22%7D";

// 6 areas over 16 days: 96 rows, in pages of 40 lines by default.
ServiceOptions smallWorld(std::size_t pageSize = 40)
{
    ServiceOptions options;
    options.world = {.seed = 7, .firstDate = "2021-07-20", .lastDate = "2021-08-04", .areaCount = 6};
    options.pageSize = pageSize;
    options.slowPause = std::chrono::milliseconds(2);
    return options;
}

using CaseKey = std::tuple<std::string, std::string, std::string>; // date, area code, age

std::vector<std::string> lines(const std::string &text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

class Update : public ::testing::Test {
protected:
    void start(ServiceOptions options = smallWorld())
    {
        service = std::make_unique<SampleService>(options);
        service->start();
        updater = makeUpdater(controller, "settings.ini");
        updater->setCaseDataEndpoint(service->endpoint());
    }

    std::unique_ptr<DataUpdater> makeUpdater(const store::StoreHandle &c, const char *settings,
                                             std::chrono::milliseconds silenceLimit = std::chrono::seconds(30),
                                             std::chrono::milliseconds slowWindow = std::chrono::seconds(60),
                                             std::function<QDate()> today = {})
    {
        DataUpdaterOptions options{QString::fromStdString((dir.path() / settings).string()), {}, &log};
        options.silenceLimit = silenceLimit;
        options.slowWindow = slowWindow;
        options.today = std::move(today);
        return std::make_unique<DataUpdater>(c, options);
    }

    // Runs one update on the updater's worker while the main thread keeps serving the event loop.
    std::exception_ptr runUpdate(DataUpdater &u)
    {
        log.str({});
        bool finished = false;
        std::exception_ptr error;
        u.startUpdate([&](std::exception_ptr e) {
            error = e;
            finished = true;
        });
        EXPECT_TRUE(test::waitFor([&] { return finished; }, 120000)) << "the update did not finish";
        return error;
    }
    std::exception_ptr runUpdate() { return runUpdate(*updater); }

    UpdateOutcome runUpdateOutcome(DataUpdater &u)
    {
        log.str({});
        std::optional<UpdateOutcome> outcome;
        u.startUpdate([&](const UpdateOutcome &o) { outcome = o; });
        EXPECT_TRUE(test::waitFor([&] { return outcome.has_value(); }, 120000)) << "the update did not finish";
        return outcome.value_or(UpdateOutcome{});
    }
    UpdateOutcome runUpdateOutcome() { return runUpdateOutcome(*updater); }

    template <typename E> void expectError(std::exception_ptr error)
    {
        ASSERT_TRUE(error) << "the update succeeded";
        try {
            std::rethrow_exception(error);
        } catch (const E &) {
        } catch (...) {
            FAIL() << "unexpected error: " << describe(error);
        }
    }

    static std::map<CaseKey, int> storedCases(const store::StoreHandle &c)
    {
        std::map<CaseKey, int> out;
        for (const auto &r : c.container()->toolContext().fetch<store::AreaAgeDateCases>())
            out[{r.date, r.areaCode, r.age}] = r.cases;
        return out;
    }
    std::map<CaseKey, int> storedCases() { return storedCases(controller); }

    // What the store must hold after importing the world's rows for dates after `after` (or the
    // newest `rowLimit` rows).
    std::map<CaseKey, int> expectedCases(const std::string &after = {}, std::size_t rowLimit = SIZE_MAX)
    {
        const World &world = service->world();
        std::map<CaseKey, int> out;
        std::size_t rows = 0;
        for (std::size_t d = world.dates().size(); d-- > 0 && world.dates()[d] > after;) {
            for (std::size_t a = 0; a < world.areas().size() && rows < rowLimit; ++a, ++rows)
                for (const std::string &label : World::caseLabels())
                    out[{world.dates()[d], world.areas()[a].code, label}] = world.cases(a, d, label);
        }
        return out;
    }

    std::vector<std::string> requestedPages() const
    {
        std::vector<std::string> pages;
        for (const auto &r : service->requests())
            pages.push_back(r.param("page"));
        return pages;
    }

    test::TempStoreDir dir;
    store::StoreHandle controller{store::Container::open(dir.file())};
    std::unique_ptr<SampleService> service;
    std::ostringstream log;
    std::unique_ptr<DataUpdater> updater;
};

TEST_F(Update, FirstUpdateImportsEveryRowOfEveryPage)
{
    start();
    ASSERT_FALSE(runUpdate());

    const auto requests = service->requests();
    ASSERT_EQ(requests.size(), 4u); // 40 + 40 + 16 lines, then an empty page
    for (std::size_t i = 0; i < requests.size(); ++i) {
        std::vector<std::string> names;
        for (const auto &[name, value] : requests[i].params)
            names.push_back(name);
        EXPECT_EQ(names, (std::vector<std::string>{"format", "structure", "filters", "page"}));
        EXPECT_EQ(requests[i].param("format"), "csv");
        EXPECT_EQ(requests[i].param("structure"), DataUpdater::structure);
        EXPECT_EQ(requests[i].param("filters"), "areaType=ltla");
        EXPECT_EQ(requests[i].param("page"), std::to_string(i + 1));
    }
    EXPECT_EQ(DataUpdater::structure.size(), 107u);

    EXPECT_EQ(storedCases(), expectedCases());
    EXPECT_EQ(updater->newestCasesDate(), "2021-08-04");
    // The update ends with its log copied into the store and emptied.
    EXPECT_EQ(std::filesystem::file_size(dir.file().string() + "-wal"), 0u);

    std::map<std::string, std::string> names;
    for (const auto &r : controller.container()->toolContext().fetch<store::AreaCodeName>())
        names[r.areaCode] = r.areaName;
    ASSERT_EQ(names.size(), 6u);
    EXPECT_EQ(names.at("E06000010"), "Kingston upon Hull, City of");
    EXPECT_EQ(names.at("E07000146"), "King's Lynn and West Norfolk");

    EXPECT_EQ(updater->areaCodesInCurrentUpdate().size(), 6u);
    EXPECT_FALSE(updater->progressPublisher().progress());
    EXPECT_EQ(lines(log.str()).front(), "Requesting page 1- " + updater->makeRequestURL(std::nullopt, 1));
}

// Earlier versions stored a quoted name with its quotes; the next update replaces it by its code.
TEST_F(Update, NextUpdateCorrectsANameStoredWithItsQuotes)
{
    {
        auto context = controller.container()->newBackgroundContext();
        context->setConflictRule(store::ConflictRule::Upsert);
        context->insert(store::AreaCodeName{"E06000010", "\"Kingston upon Hull, City of\""});
        context->save();
    }
    start();
    ASSERT_FALSE(runUpdate());
    std::vector<std::string> hull;
    for (const auto &r : controller.container()->toolContext().fetch<store::AreaCodeName>())
        if (r.areaCode == "E06000010")
            hull.push_back(r.areaName);
    EXPECT_EQ(hull, std::vector<std::string>{"Kingston upon Hull, City of"});
}

TEST_F(Update, StoredDateFiltersEveryPageAndAdvances)
{
    start(smallWorld(10));
    updater->setNewestCasesDate("2021-08-01");
    ASSERT_FALSE(runUpdate());

    // 3 newer dates x 6 areas = 18 lines: pages of 10, 8 and an empty one.
    EXPECT_EQ(requestedPages(), (std::vector<std::string>{"1", "2", "3"}));
    for (const auto &r : service->requests())
        EXPECT_EQ(r.param("filters"), "areaType=ltla;date>2021-08-01");
    EXPECT_EQ(storedCases(), expectedCases("2021-08-01"));
    EXPECT_EQ(updater->newestCasesDate(), "2021-08-04");

    // The next update asks only for what is newer still, finds nothing and keeps the date.
    service->clearRequests();
    ASSERT_FALSE(runUpdate());
    ASSERT_EQ(service->requests().size(), 1u);
    EXPECT_EQ(service->requests()[0].param("filters"), "areaType=ltla;date>2021-08-04");
}

// The index of case rows by band is built after an update that reaches the end of the data, not
// after one that stops with more data waiting, and only when the application asks for it.
TEST_F(Update, BuildsTheIndexOfRowsByBandAfterAnUpdateReachesTheEnd)
{
    start(smallWorld(2)); // 48 full pages: the first update stops after 29
    DataUpdaterOptions options{QString::fromStdString((dir.path() / "indexing.ini").string()), {}, &log};
    options.buildIndexesAfterImport = true;
    updater = std::make_unique<DataUpdater>(controller, options);
    updater->setCaseDataEndpoint(service->endpoint());
    const auto container = controller.container();

    const UpdateOutcome first = runUpdateOutcome();
    ASSERT_FALSE(first.error) << describe(first.error);
    ASSERT_TRUE(first.moreDataWaiting);
    // Time for a build that should not start to end.
    test::waitFor([] { return false; }, 300);
    EXPECT_FALSE(container->hasCasesByBandIndex()) << "built over a part of the data";

    const UpdateOutcome second = runUpdateOutcome();
    ASSERT_FALSE(second.error) << describe(second.error);
    ASSERT_FALSE(second.moreDataWaiting);
    EXPECT_TRUE(test::waitFor([&] { return container->hasCasesByBandIndex(); }, 20000));
    EXPECT_EQ(storedCases(), expectedCases());
}

// A population loaded while the index is being built does not wait for the build, which holds the
// store's write turn for seconds on a full store: the build stops, and is made again afterwards.
TEST_F(Update, APopulationLoadDoesNotWaitForTheIndexBuild)
{
    start();
    {
        // Enough older rows that building the index takes a while: 200 areas, 210 days, 19 bands.
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(dir.file().c_str(), &db), SQLITE_OK);
        sqlite3_busy_timeout(db, 10000);
        const char *fill = "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 797999) "
                           "INSERT INTO AreaAgeDateCases (areaCode, date, age, cases) "
                           "SELECT printf('X%05d', i / 3990), 19000000 + i % 3990 / 19, printf('%02d', i % 19), i % 7 "
                           "FROM n";
        EXPECT_EQ(sqlite3_exec(db, fill, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
    }
    DataUpdaterOptions options{QString::fromStdString((dir.path() / "indexing.ini").string()), {}, &log};
    options.buildIndexesAfterImport = true;
    updater = std::make_unique<DataUpdater>(controller, options);
    updater->setCaseDataEndpoint(service->endpoint());
    const auto container = controller.container();

    bool populationDone = false;
    bool indexAtPopulationDone = true;
    std::exception_ptr populationError;
    updater->startUpdate([&](const UpdateOutcome &outcome) {
        EXPECT_FALSE(outcome.error) << describe(outcome.error);
        // The build starts as the update ends: the population is asked for while it runs.
        updater->startBundledPopulationRestore([&](std::exception_ptr error) {
            populationError = error;
            indexAtPopulationDone = container->hasCasesByBandIndex();
            populationDone = true;
        });
    });
    ASSERT_TRUE(test::waitFor([&] { return populationDone; }, 120000));
    EXPECT_FALSE(populationError) << describe(populationError);
    EXPECT_FALSE(indexAtPopulationDone) << "the population waited for the index build";
    EXPECT_TRUE(test::waitFor([&] { return container->hasCasesByBandIndex(); }, 120000))
        << "the index was not made again";
}

TEST_F(Update, PageOneWithDataAndAnEmptyPageTwo)
{
    start(smallWorld(200));
    ASSERT_FALSE(runUpdate());
    EXPECT_EQ(requestedPages(), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(updater->newestCasesDate(), service->world().dates().back());
}

TEST_F(Update, StopsAfterPage29AndLeavesTheDateForTheNextUpdate)
{
    start(smallWorld(2)); // 48 full pages
    const UpdateOutcome outcome = runUpdateOutcome();
    ASSERT_FALSE(outcome.error) << describe(outcome.error);
    std::vector<std::string> expected;
    for (int page = 1; page <= 29; ++page)
        expected.push_back(std::to_string(page));
    EXPECT_EQ(requestedPages(), expected);
    EXPECT_EQ(storedCases(), expectedCases({}, 58));
    EXPECT_TRUE(outcome.moreDataWaiting);
    EXPECT_EQ(outcome.pagesImported, 29);
    // The rows of pages 30 on are not stored yet, so the date does not move past them.
    EXPECT_FALSE(updater->newestCasesDate());
    EXPECT_EQ(updater->continuation(), (Continuation{30, "2021-08-04", ""}));

    // The next update goes on at page 30 with the same filter and reaches the end.
    service->clearRequests();
    const UpdateOutcome second = runUpdateOutcome();
    ASSERT_FALSE(second.error) << describe(second.error);
    EXPECT_FALSE(second.moreDataWaiting);
    expected.clear();
    for (int page = 30; page <= 49; ++page)
        expected.push_back(std::to_string(page));
    EXPECT_EQ(requestedPages(), expected);
    for (const auto &r : service->requests())
        EXPECT_EQ(r.param("filters"), "areaType=ltla");
    EXPECT_EQ(storedCases(), expectedCases());
    EXPECT_EQ(updater->newestCasesDate(), "2021-08-04");
    EXPECT_FALSE(updater->continuation());
}

// 28, 29 and 30 pages of rows on a first update, and a gap of 40 pages after a stored date: after
// as many clean updates as it takes, every date of the service is stored and none is missing.
TEST_F(Update, PageLimitNeverLeavesAGap)
{
    struct Case {
        const char *name;
        std::size_t pages;
        bool afterStoredDate; // the rows are those after a stored date, with older days before it
        int updatesNeeded;
    };
    const std::vector<Case> cases = {
        {"28 pages", 28, false, 1},
        {"29 pages", 29, false, 2}, // the 29th page is full, so only page 30 can show the end
        {"30 pages", 30, false, 2},
        {"gap of 40 pages", 40, true, 2},
    };
    const std::int64_t last = World::dayNumber("2021-08-04");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // One area, one row per day, one row per page.
        const std::int64_t firstNew = last - std::int64_t(c.pages) + 1;
        std::optional<std::string> storedDate;
        if (c.afterStoredDate)
            storedDate = World::dateText(firstNew - 1);
        ServiceOptions options;
        options.world = {.seed = 3,
                         .firstDate = World::dateText(c.afterStoredDate ? firstNew - 10 : firstNew),
                         .lastDate = "2021-08-04",
                         .areaCount = 1};
        options.pageSize = 1;
        test::TempStoreDir storeDir;
        const store::StoreHandle c2(store::Container::open(storeDir.file()));
        service = std::make_unique<SampleService>(options);
        service->start();
        ASSERT_EQ(service->world().rowCount(storedDate.value_or("")), c.pages);
        auto u = makeUpdater(c2, (std::string(c.name) + ".ini").c_str());
        u->setCaseDataEndpoint(service->endpoint());
        u->setNewestCasesDate(storedDate);

        int updates = 0;
        for (bool waiting = true; waiting && updates < 5; ++updates) {
            const UpdateOutcome outcome = runUpdateOutcome(*u);
            ASSERT_FALSE(outcome.error) << describe(outcome.error);
            waiting = outcome.moreDataWaiting;
            if (waiting) {
                EXPECT_EQ(u->newestCasesDate(), storedDate) << "the date moved before the end was reached";
            }
        }
        EXPECT_EQ(updates, c.updatesNeeded);
        EXPECT_EQ(storedCases(c2), expectedCases(storedDate.value_or("")));
        EXPECT_EQ(u->newestCasesDate(), "2021-08-04");
    }
}

// New days that arrive between an update stopped at the limit and the next one push rows to later
// pages; going on at the next page skips nothing, and the update after that fetches the new days.
TEST_F(Update, NewDaysDuringAContinuationAreNotSkipped)
{
    ServiceOptions options = smallWorld(2); // 48 pages up to 2021-08-04
    start(options);
    ASSERT_TRUE(runUpdateOutcome().moreDataWaiting);

    options.world.lastDate = "2021-08-07"; // three more days: nine more pages at the front
    service = std::make_unique<SampleService>(options);
    service->start();
    updater->setCaseDataEndpoint(service->endpoint());
    for (int updates = 0; updates < 5; ++updates)
        if (const UpdateOutcome outcome = runUpdateOutcome(); !outcome.moreDataWaiting) {
            ASSERT_FALSE(outcome.error) << describe(outcome.error);
            break;
        }
    EXPECT_EQ(updater->newestCasesDate(), "2021-08-04");
    ASSERT_FALSE(runUpdateOutcome().error);
    EXPECT_EQ(updater->newestCasesDate(), "2021-08-07");
    EXPECT_EQ(storedCases(), expectedCases());
}

// Settings a continuation does not belong to (the date was changed since) start again at page 1.
TEST_F(Update, AContinuationOfAnotherDateIsIgnored)
{
    start(smallWorld(10));
    updater->setContinuation(Continuation{30, "2021-08-04", "2021-07-01"});
    updater->setNewestCasesDate("2021-08-01");
    ASSERT_FALSE(runUpdate());
    EXPECT_EQ(requestedPages(), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(updater->newestCasesDate(), "2021-08-04");
    EXPECT_FALSE(updater->continuation());
}

TEST_F(Update, NothingNewerMakesOneRequestAndOneReset)
{
    start();
    updater->setNewestCasesDate("2021-08-04");
    int resets = 0;
    const auto connection =
        QObject::connect(&controller.container()->notifier(), &store::StoreNotifier::wasReset, [&] { ++resets; });
    std::atomic<int> nameCommits = 0;
    const auto observer =
        controller.container()->addChangeObserver([&](store::RecordType type, const store::Context *) {
            if (type == store::RecordType::AreaCodeName)
                ++nameCommits;
        });
    std::vector<std::optional<Progress>> seen;
    QObject::connect(&updater->progressPublisher(), &ProgressPublisher::progressChanged,
                     [&] { seen.push_back(updater->progressPublisher().progress()); });

    const auto error = runUpdate();
    QObject::disconnect(connection);
    controller.container()->removeChangeObserver(observer);

    ASSERT_FALSE(error) << describe(error);
    EXPECT_EQ(service->requests().size(), 1u);
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(nameCommits, 0);
    EXPECT_TRUE(storedCases().empty());
    EXPECT_EQ(updater->newestCasesDate(), "2021-08-04");
    EXPECT_EQ(seen, (std::vector<std::optional<Progress>>{Progress{0, 315}, std::nullopt}));
}

TEST_F(Update, PageOfExactly1024LinesMakesAFullAndAnEmptyBatch)
{
    ServiceOptions options;
    options.world = {.seed = 5, .firstDate = "2021-03-30", .lastDate = "2021-08-04", .areaCount = 8}; // 128 days
    options.pageSize = 1024;
    start(options);
    ASSERT_EQ(service->world().rowCount(), 1024u);
    ASSERT_FALSE(runUpdate());

    const std::vector<std::string> expected = {
        "Requesting page 1- " + updater->makeRequestURL(std::nullopt, 1),
        "Batch insert result: BatchInsertResult(entity: AreaAgeDateCases, inserted: 22528)",
        "1024",
        "Batch insert result: BatchInsertResult(entity: AreaAgeDateCases, inserted: 0)",
        "Cases insert complete: 1024 case numbers",
        "Batch insert result: BatchInsertResult(entity: AreaCodeName, inserted: 8)",
        "Data import complete. Count: 1024",
        "Requesting page 2- " + updater->makeRequestURL(std::nullopt, 2),
        "Batch insert result: BatchInsertResult(entity: AreaAgeDateCases, inserted: 0)",
        "Cases insert complete: 0 case numbers",
        "Data import complete. Count: 0",
    };
    EXPECT_EQ(lines(log.str()), expected);
    EXPECT_EQ(storedCases(), expectedCases());
}

// A page is written in one transaction, yet a page that breaks off, or holds a bad value, keeps
// its whole batches that came before the break, as if each batch had been committed on its own,
// and screens hear of them. A bad value names its line of the whole page.
TEST_F(Update, ABrokenPageKeepsItsEarlierBatches)
{
    ServiceOptions options;
    options.world = {.seed = 5, .firstDate = "2021-03-30", .lastDate = "2021-08-04", .areaCount = 24}; // 128 days
    options.pageSize = 3072;
    start(options);
    ASSERT_EQ(service->world().rowCount(), 3072u);
    // Both faults hit the middle row, data line 1537 (line 1538 of the page): the second batch.
    for (const Fault &fault : {Fault{Fault::Kind::CutOff, 1}, Fault{Fault::Kind::BadCount, 1, 0, "-5"}}) {
        SCOPED_TRACE(fault.value.empty() ? "cut off" : "bad count");
        test::TempStoreDir storeDir;
        const store::StoreHandle store(store::Container::open(storeDir.file()));
        auto u = makeUpdater(store, fault.value.empty() ? "cut.ini" : "count.ini");
        u->setCaseDataEndpoint(service->endpoint());
        service->setFaults({fault});
        std::atomic<int> caseCommits = 0;
        const auto observer = store.container()->addChangeObserver([&](store::RecordType type, const store::Context *) {
            if (type == store::RecordType::AreaAgeDateCases)
                ++caseCommits;
        });

        const UpdateOutcome outcome = runUpdateOutcome(*u);
        store.container()->removeChangeObserver(observer);
        ASSERT_TRUE(outcome.error);
        EXPECT_EQ(outcome.failedPage, 1);
        EXPECT_EQ(storedCases(store), expectedCases({}, 1024));
        EXPECT_EQ(caseCommits, 1);
        EXPECT_FALSE(u->newestCasesDate());
        if (!fault.value.empty()) {
            EXPECT_EQ(describe(outcome.error).substr(0, 26), "Line 1538 of the page has ");
        }

        service->setFaults({});
        ASSERT_FALSE(runUpdate(*u));
        EXPECT_EQ(storedCases(store), expectedCases());
    }
}

// A batch goes to the store in key order, yet it stores what list order gives: a key or an area
// name repeated within the batch keeps its last value, and the page's newest date is the first row's.
TEST_F(Update, BatchStoresWhatListOrderGives)
{
    auto row = [](const std::string &date, const std::string &name, const std::string &code, int cases) {
        return date + "," + name + "," + code + ",\"[{'age': '00_04', 'cases': " + std::to_string(cases) +
               ", 'rollingSum': 0, 'rollingRate': 0.0}]\"";
    };
    LineBatch lines;
    lines.append(row("2021-08-01", "Bee", "E2", 1));
    lines.append(row("2021-07-31", "Ay", "E1", 5));
    lines.append(row("2021-08-01", "Bee again", "E2", 9));
    auto context = controller.container()->newBackgroundContext();
    context->setConflictRule(store::ConflictRule::Upsert);
    std::vector<std::string> codes;
    const PageContext pageContext{*context, [](const std::string &) {},
                                  [&](const std::string &code) { codes.push_back(code); }, [] {}};
    PageState page;
    insertBatch(lines, pageContext, page);

    const std::map<CaseKey, int> expected = {{{"2021-07-31", "E1", "00_04"}, 5}, {{"2021-08-01", "E2", "00_04"}, 9}};
    EXPECT_EQ(storedCases(), expected);
    EXPECT_EQ(page.areaNames, (std::map<std::string, std::string>{{"E1", "Ay"}, {"E2", "Bee again"}}));
    EXPECT_EQ(page.newestDate, "2021-08-01");
    EXPECT_EQ(codes, (std::vector<std::string>{"E2", "E1", "E2"}));
}

TEST_F(Update, ProgressCountsDistinctAreasAndEndsAbsent)
{
    start(smallWorld(4)); // areas recur on many pages
    std::vector<std::optional<Progress>> seen;
    QObject::connect(&updater->progressPublisher(), &ProgressPublisher::progressChanged,
                     [&] { seen.push_back(updater->progressPublisher().progress()); });
    EXPECT_FALSE(updater->progressPublisher().progress());
    ASSERT_FALSE(runUpdate());

    std::vector<std::optional<Progress>> expected;
    for (int n = 0; n <= 6; ++n)
        expected.push_back(Progress{double(n), 315});
    expected.push_back(std::nullopt);
    EXPECT_EQ(seen, expected);

    // A second update starts again from zero.
    seen.clear();
    ASSERT_FALSE(runUpdate());
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), (Progress{0, 315}));
}

// Besides the count of areas, the download says what it knows as it goes: the page asked for,
// the rows stored, and the dates they span, going back towards the newest date stored before.
TEST_F(Update, DownloadProgressFollowsPagesRowsAndDates)
{
    struct Case {
        const char *name;
        std::size_t pageSize;
        std::string storedDate;   // empty: a first download
        std::vector<qint64> rows; // the distinct row counts published, in order
        int lastPage;             // the last page asked for: the empty one that ends the download
    };
    const Case cases[] = {
        // 16 dates x 6 areas: pages of 40, 40 and 16 lines, then an empty page.
        {"first download", 40, {}, {0, 40, 80, 96}, 4},
        // 3 newer dates x 6 areas: pages of 10 and 8, then an empty page.
        {"update after a stored date", 10, "2021-08-01", {0, 10, 18}, 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        start(smallWorld(c.pageSize));
        if (!c.storedDate.empty())
            updater->setNewestCasesDate(c.storedDate);
        std::vector<DownloadProgress> seen;
        const auto connection =
            QObject::connect(&updater->progressPublisher(), &ProgressPublisher::downloadProgressChanged,
                             [&] { seen.push_back(updater->progressPublisher().downloadProgress()); });
        ASSERT_FALSE(runUpdate());
        QObject::disconnect(connection);

        ASSERT_GE(seen.size(), 2u);
        EXPECT_EQ(seen.back(), DownloadProgress{}) << "the progress is cleared at the end";
        seen.pop_back();
        std::vector<qint64> rows;
        int lastPage = 0;
        for (const auto &p : seen) {
            EXPECT_EQ(p.sinceDate.toStdString(), c.storedDate);
            EXPECT_GE(p.page, lastPage) << "pages go forwards";
            lastPage = p.page;
            if (rows.empty() || rows.back() != p.rows)
                rows.push_back(p.rows);
        }
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(lastPage, c.lastPage);
        const auto &dates = service->world().dates();
        const std::string oldest =
            c.storedDate.empty() ? dates.front() : *std::upper_bound(dates.begin(), dates.end(), c.storedDate);
        EXPECT_EQ(seen.back().newestDate.toStdString(), dates.back());
        EXPECT_EQ(seen.back().reachedDate.toStdString(), oldest);
        EXPECT_EQ(updater->progressPublisher().downloadProgress(), DownloadProgress{});
    }
}

struct FailureCase {
    const char *name;
    Fault fault;
    bool transportError; // else unexpectedColumnHeaders / unexpectedValueCount
    DataUpdateError::Kind kind;
};

class UpdateFailure : public Update, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(UpdateFailure, KeepsEarlierPagesAndConvergesOnTheNextUpdate)
{
    start();
    service->setFaults({GetParam().fault});
    const auto error = runUpdate();
    if (GetParam().transportError) {
        expectError<TransportError>(error);
    } else {
        expectError<DataUpdateError>(error);
        try {
            std::rethrow_exception(error);
        } catch (const DataUpdateError &e) {
            EXPECT_EQ(e.kind(), GetParam().kind);
        }
    }
    EXPECT_EQ(storedCases(), expectedCases({}, 40)); // page 1 only
    EXPECT_FALSE(updater->newestCasesDate());
    EXPECT_FALSE(updater->progressPublisher().progress());

    // Once the service behaves, the next update gives what an update that never failed gives.
    service->setFaults({});
    ASSERT_FALSE(runUpdate());
    test::TempStoreDir otherDir;
    const store::StoreHandle clean(store::Container::open(otherDir.file()));
    auto cleanUpdater = makeUpdater(clean, "clean.ini");
    cleanUpdater->setCaseDataEndpoint(service->endpoint());
    ASSERT_FALSE(runUpdate(*cleanUpdater));
    EXPECT_EQ(storedCases(), storedCases(clean));
    EXPECT_EQ(storedCases(), expectedCases());
    EXPECT_EQ(updater->newestCasesDate(), cleanUpdater->newestCasesDate());
}

INSTANTIATE_TEST_SUITE_P(
    Faults, UpdateFailure,
    ::testing::Values(
        FailureCase{"NotCsv", {Fault::Kind::NotCsv, 2}, false, DataUpdateError::Kind::UnexpectedColumnHeaders},
        FailureCase{"ErrorPage", {Fault::Kind::ErrorPage, 2}, true, {}},
        FailureCase{"CutOff", {Fault::Kind::CutOff, 2}, true, {}},
        FailureCase{"ShortRow", {Fault::Kind::ShortRow, 2}, false, DataUpdateError::Kind::UnexpectedValueCount}),
    [](const auto &info) { return std::string(info.param.name); });

// What each kind of page reply does on page 1 and on a later page: only a 2xx answer is a page,
// and only an empty 200 or 204 ends the data. A failure keeps the stored date and what earlier
// pages stored, and the next clean update converges.
TEST_F(Update, PageRepliesOnFirstAndLaterPages)
{
    struct Case {
        const char *name;
        Fault fault;
        long status;      // the HttpStatusError's status; 0: no such error
        bool fails;       // else the reply reads as the end of the data
        bool headerError; // fails with unexpectedColumnHeaders
    };
    const std::vector<Case> cases = {
        {"204 empty", {Fault::Kind::Status, 0, 204}, 0, false, false},
        {"200 empty", {Fault::Kind::Status, 0, 200}, 0, false, false},
        {"503 empty", {Fault::Kind::Status, 0, 503}, 503, true, false},
        {"429 empty", {Fault::Kind::Status, 0, 429}, 429, true, false},
        {"301 empty", {Fault::Kind::Redirect, 0}, 301, true, false},
        {"500 with an HTML body", {Fault::Kind::ErrorPage, 0}, 500, true, false},
        {"200 with an HTML body", {Fault::Kind::NotCsv, 0}, 0, true, true},
        {"cut-off body", {Fault::Kind::CutOff, 0}, 0, true, false},
    };
    const std::string before = "2021-07-25"; // 60 newer rows: six pages of 10
    start(smallWorld(10));
    for (const Case &c : cases) {
        for (const int page : {1, 3}) {
            SCOPED_TRACE(std::string(c.name) + " on page " + std::to_string(page));
            test::TempStoreDir storeDir;
            const store::StoreHandle store(store::Container::open(storeDir.file()));
            auto u = makeUpdater(store, (std::string(c.name) + std::to_string(page) + ".ini").c_str());
            u->setCaseDataEndpoint(service->endpoint());
            u->setNewestCasesDate(before);
            Fault fault = c.fault;
            fault.page = page;
            service->setFaults({fault});

            const UpdateOutcome outcome = runUpdateOutcome(*u);
            EXPECT_EQ(storedCases(store), expectedCases(before, std::size_t(page - 1) * 10));
            if (!c.fails) {
                EXPECT_FALSE(outcome.error) << describe(outcome.error);
                EXPECT_EQ(u->newestCasesDate(), page == 1 ? before : "2021-08-04");
                EXPECT_FALSE(outcome.moreDataWaiting);
            } else {
                ASSERT_TRUE(outcome.error);
                EXPECT_EQ(outcome.failedPage, page);
                EXPECT_EQ(u->newestCasesDate(), before);
                try {
                    std::rethrow_exception(outcome.error);
                } catch (const HttpStatusError &e) {
                    EXPECT_EQ(e.status(), c.status);
                } catch (const DataUpdateError &e) {
                    EXPECT_TRUE(c.headerError);
                    EXPECT_EQ(e.kind(), DataUpdateError::Kind::UnexpectedColumnHeaders);
                } catch (const TransportError &) {
                    EXPECT_EQ(c.status, 0);
                    EXPECT_FALSE(c.headerError);
                }
            }
            EXPECT_FALSE(u->progressPublisher().progress());

            // An empty answer on a later page is the service saying there is no more; anything
            // else is fetched again by the next clean update.
            service->setFaults({});
            const UpdateOutcome next = runUpdateOutcome(*u);
            ASSERT_FALSE(next.error) << describe(next.error);
            EXPECT_EQ(u->newestCasesDate(), "2021-08-04");
            if (c.fails || page == 1) {
                EXPECT_EQ(storedCases(store), expectedCases(before));
            }
        }
    }
}

// A row whose date is not a calendar date up to tomorrow, or whose count is not a whole number from
// 0 to 2147483647, ends the update with an error naming its line of the page and the value: the
// pages before it stay, the failing page writes nothing and "newestCasesDate" stays. Once the
// service sends good rows again, the next update gives what an update that never failed gives.
// Tomorrow and the largest count are taken as sent.
TEST_F(Update, BadValuesEndTheUpdateAndTheNextCleanOneConverges)
{
    using Kind = DataUpdateError::Kind;
    const auto today = [] { return QDate(2021, 8, 5); };
    const std::string before = "2021-07-22"; // 78 newer rows: pages of 40 and 38, then an empty one
    const std::size_t badCountLine = 21;     // the middle row of page 2, its 20th data line
    struct Case {
        const char *name;
        Fault fault;
        std::optional<Kind> error; // none: the row is taken
        std::size_t line;
    };
    const std::vector<Case> cases = {
        {"far future date on page 1", {Fault::Kind::BadDate, 1, 0, "9999-12-31"}, Kind::UnexpectedDate, 2},
        {"the day after tomorrow", {Fault::Kind::BadDate, 2, 0, "2021-08-07"}, Kind::UnexpectedDate, 2},
        {"30 February", {Fault::Kind::BadDate, 2, 0, "2021-02-30"}, Kind::UnexpectedDate, 2},
        {"letter in the month", {Fault::Kind::BadDate, 2, 0, "2021-0x-01"}, Kind::UnexpectedDate, 2},
        {"negative count", {Fault::Kind::BadCount, 2, 0, "-5"}, Kind::UnexpectedCount, badCountLine},
        {"count past 32 bits", {Fault::Kind::BadCount, 2, 0, "2147483648"}, Kind::UnexpectedCount, badCountLine},
        {"smallest 32-bit count", {Fault::Kind::BadCount, 2, 0, "-2147483648"}, Kind::UnexpectedCount, badCountLine},
        {"empty count", {Fault::Kind::BadCount, 2, 0, ""}, Kind::UnexpectedCount, badCountLine},
        {"tomorrow", {Fault::Kind::BadDate, 1, 0, "2021-08-06"}, std::nullopt, 0},
        {"largest count", {Fault::Kind::BadCount, 2, 0, "2147483647"}, std::nullopt, 0},
    };
    start(smallWorld(40));
    const World &world = service->world();
    const std::size_t areas = world.areas().size();

    // What an update that never met a bad row stores.
    test::TempStoreDir cleanDir;
    const store::StoreHandle clean(store::Container::open(cleanDir.file()));
    auto cleanUpdater = makeUpdater(clean, "clean.ini", std::chrono::seconds(30), std::chrono::seconds(60), today);
    cleanUpdater->setCaseDataEndpoint(service->endpoint());
    cleanUpdater->setNewestCasesDate(before);
    ASSERT_FALSE(runUpdate(*cleanUpdater));
    ASSERT_EQ(storedCases(clean), expectedCases(before));

    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        test::TempStoreDir storeDir;
        const store::StoreHandle store(store::Container::open(storeDir.file()));
        auto u = makeUpdater(store, (std::string(c.name) + ".ini").c_str(), std::chrono::seconds(30),
                             std::chrono::seconds(60), today);
        u->setCaseDataEndpoint(service->endpoint());
        u->setNewestCasesDate(before);
        service->setFaults({c.fault});
        const UpdateOutcome outcome = runUpdateOutcome(*u);

        if (!c.error) {
            ASSERT_FALSE(outcome.error) << describe(outcome.error);
            std::map<CaseKey, int> expected = expectedCases(before);
            if (c.fault.kind == Fault::Kind::BadDate) {
                // The first row, the newest date's first area, moved to tomorrow.
                for (const std::string &label : World::caseLabels()) {
                    const auto old = expected.extract({world.dates().back(), world.areas()[0].code, label});
                    expected[{c.fault.value, world.areas()[0].code, label}] = old.mapped();
                }
            } else {
                const std::size_t row = 40 + badCountLine - 2;
                expected[{world.dates()[world.dates().size() - 1 - row / areas], world.areas()[row % areas].code,
                          World::caseLabels().back()}] = 2147483647;
            }
            EXPECT_EQ(storedCases(store), expected);
            EXPECT_EQ(u->newestCasesDate(), c.fault.kind == Fault::Kind::BadDate ? "2021-08-06" : "2021-08-04");
            continue;
        }

        ASSERT_TRUE(outcome.error);
        EXPECT_EQ(outcome.failedPage, c.fault.page);
        try {
            std::rethrow_exception(outcome.error);
        } catch (const DataUpdateError &e) {
            EXPECT_EQ(e.kind(), *c.error);
            EXPECT_EQ(e.line(), c.line);
            EXPECT_EQ(e.value(), c.fault.value);
            const std::string message = describe(outcome.error);
            EXPECT_TRUE(message.starts_with("Line " + std::to_string(c.line) + " of the page has the ")) << message;
            EXPECT_NE(message.find('"' + c.fault.value + '"'), std::string::npos) << message;
        } catch (...) {
            ADD_FAILURE() << "unexpected error: " << describe(outcome.error);
        }
        EXPECT_EQ(storedCases(store), expectedCases(before, std::size_t(c.fault.page - 1) * 40));
        EXPECT_EQ(u->newestCasesDate(), before);
        EXPECT_FALSE(u->progressPublisher().progress());

        service->setFaults({});
        const UpdateOutcome next = runUpdateOutcome(*u);
        ASSERT_FALSE(next.error) << describe(next.error);
        EXPECT_EQ(storedCases(store), storedCases(clean));
        EXPECT_EQ(u->newestCasesDate(), cleanUpdater->newestCasesDate());
    }
}

// The sample service's command line names the bad values to send.
TEST(SampleServiceFault, ParsesBadValues)
{
    const auto parsed = [](const std::string &text) {
        const auto fault = Fault::parse(text);
        return fault ? std::optional(std::tuple(fault->kind, fault->page, fault->value)) : std::nullopt;
    };
    EXPECT_EQ(parsed("bad-date=9999-12-31@2"), std::tuple(Fault::Kind::BadDate, 2, std::string("9999-12-31")));
    EXPECT_EQ(parsed("bad-count=-5"), std::tuple(Fault::Kind::BadCount, 0, std::string("-5")));
    EXPECT_EQ(parsed("bad-count=@3"), std::tuple(Fault::Kind::BadCount, 3, std::string()));
    EXPECT_EQ(parsed("bad-date=2021-01-01@0"), std::nullopt);
    EXPECT_EQ(parsed("bad-date"), std::nullopt);
    EXPECT_EQ(parsed("short-row@2"), std::tuple(Fault::Kind::ShortRow, 2, std::string()));
}

TEST_F(Update, CrLfAndSlowBodiesReadLikeNormalOnes)
{
    start();
    service->setFaults({{Fault::Kind::CrLf, 0}, {Fault::Kind::Slow, 0}});
    const auto error = runUpdate();
    ASSERT_FALSE(error) << describe(error);
    EXPECT_EQ(storedCases(), expectedCases());
}

TEST_F(Update, InsecureOrUnreachableEndpointFails)
{
    start();
    for (const std::string endpoint : {"http://example.com", "ftp://127.0.0.1", "http://127.0.0.1:1"}) {
        updater->setCaseDataEndpoint(endpoint);
        service->clearRequests();
        expectError<TransportError>(runUpdate());
        EXPECT_FALSE(updater->progressPublisher().progress()) << endpoint;
        EXPECT_TRUE(service->requests().empty());
        EXPECT_FALSE(updater->newestCasesDate());
    }
}

// The endpoint setting is a scheme, a host and a port. Anything else is refused before a request
// is sent or a line is logged, with a message that shows the value cut short and on one line; an
// endpoint that is accepted is asked at "/v1/data" with the four parameters, whatever it ends with.
TEST_F(Update, EndpointIsOnlySchemeHostAndPort)
{
    using Problem = EndpointError::Problem;
    start();
    const std::string local = service->endpoint();
    const std::string port = std::to_string(service->port());
    // Dotted labels, so that only its length is wrong with it.
    std::string longHost;
    while (longHost.size() < 2040)
        longHost += "abcdefghi.";
    longHost.resize(2040);
    const std::string tooLong = "https://" + longHost + "x";
    ASSERT_EQ(tooLong.size(), 2049u);
    const std::string target = "/v1/data?format=csv&structure=" + encodedStructure + "&filters=areaType%3Dltla&page=1";

    struct Case {
        const char *name;
        std::string value;
        std::optional<Problem> refused;
        std::string url; // the first request's URL, when accepted
    };
    const std::vector<Case> cases = {
        {"fragment", local + "#top", Problem::NotOnlyAHost, {}},
        {"path", local + "/some/path", Problem::NotOnlyAHost, {}},
        {"query", local + "?x=1", Problem::NotOnlyAHost, {}},
        {"path and query", local + "/some/path?x=1", Problem::NotOnlyAHost, {}},
        {"user info", "http://user:secret@127.0.0.1:" + port, Problem::NotOnlyAHost, {}},
        {"CR LF", local + "\r\nX-Injected: 1", Problem::ControlCharacters, {}},
        {"2,049 characters", tooLong, Problem::TooLong, {}},
        {"a million characters", "https://" + std::string(1000000, 'a'), Problem::TooLong, {}},
        {"ftp", "ftp://127.0.0.1:" + port, Problem::UnsupportedScheme, {}},
        {"http to a host not loopback", "http://example.com", Problem::Insecure, {}},
        {"https host", "https://api.example.org", {}, "https://api.example.org" + target},
        {"https host and port", "https://api.example.org:8443", {}, "https://api.example.org:8443" + target},
        {"loopback http with port", local, {}, local + target},
        {"trailing slash", local + "/", {}, local + target},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        updater->setCaseDataEndpoint(c.value);
        updater->setNewestCasesDate(std::nullopt);
        service->clearRequests();
        if (!c.refused) {
            EXPECT_EQ(DataUpdater::makeRequestURL(c.value, std::nullopt, 1), c.url);
            if (c.url.starts_with(local)) {
                const UpdateOutcome outcome = runUpdateOutcome();
                ASSERT_FALSE(outcome.error) << describe(outcome.error);
                ASSERT_FALSE(service->requests().empty());
                EXPECT_EQ(service->requests().front().target, target);
            }
            continue;
        }
        EXPECT_THROW(DataUpdater::makeRequestURL(c.value, std::nullopt, 1), EndpointError);
        const UpdateOutcome outcome = runUpdateOutcome();
        EXPECT_TRUE(service->requests().empty()) << "nothing is sent";
        EXPECT_EQ(log.str(), "") << "nothing is logged";
        EXPECT_FALSE(updater->newestCasesDate());
        ASSERT_TRUE(outcome.error);
        try {
            std::rethrow_exception(outcome.error);
        } catch (const EndpointError &e) {
            EXPECT_EQ(e.problem(), *c.refused);
            EXPECT_EQ(e.endpoint(), c.value);
        } catch (...) {
            ADD_FAILURE() << "not an EndpointError: " << describe(outcome.error);
        }
        // The description is what the log and the window get: short, on one line, with the value's
        // start (control characters written out) and "…" where it was cut.
        const std::string message = describe(outcome.error);
        EXPECT_LT(message.size(), 300u) << message;
        EXPECT_EQ(message.find_first_of("\r\n"), std::string::npos) << message;
        EXPECT_NE(message.find(c.value.substr(0, 20)), std::string::npos) << message;
        if (c.value.size() > endpointExcerptChars) {
            EXPECT_NE(message.find(c.value.substr(0, endpointExcerptChars) + "…"), std::string::npos) << message;
        }
        if (c.value.find('\r') != std::string::npos) {
            EXPECT_NE(message.find(local + "\\r\\nX-Injected: 1"), std::string::npos) << message;
        }
    }
}

TEST(PrintableExcerpt, KeepsATextOnOneLineAndCutsItShort)
{
    const std::vector<std::tuple<std::string, std::size_t, std::string>> cases = {
        {"plain", 10, "plain"},
        {"exactly10!", 10, "exactly10!"},
        {"eleven chars", 10, "eleven cha…"},
        {"a\r\nb\tc", 20, "a\\r\\nb\\tc"},
        {std::string("nul\0bell\x07"
                     "del\x7F",
                     13),
         40, "nul\\x00bell\\x07del\\x7F"},
        {"line\u2028para\u2029next\u0085", 40, "line\\u2028para\\u2029next\\u0085"},
        {"caf\u00e9 cr\u00e8me", 6, "caf\u00e9 c…"}, // characters, not bytes, and never half of one
        {"ab\ncd", 3, "ab…"},                        // an escape is not cut in two
        {"", 5, ""},
    };
    for (const auto &[text, maxChars, expected] : cases)
        EXPECT_EQ(printableExcerpt(text, maxChars), expected) << text;
}

// A page that goes silent after its header, or trickles, ends the update as "stopped sending" on
// that page (with limits of 2 s of silence and 1 KiB in 4 s in place of 30 s and 60 s); the pages
// before it stay, and the next update converges.
TEST_F(Update, AServiceThatStopsSendingEndsTheUpdate)
{
    struct Case {
        const char *name;
        Fault::Kind fault;
        const char *reason; // in the technical detail
    };
    const std::vector<Case> cases = {
        {"stall", Fault::Kind::Stall, "no data came for 2 s"},
        {"trickle", Fault::Kind::Trickle, "less than 1024 bytes came in 4 s"},
    };
    ServiceOptions options = smallWorld();
    // A byte every 50 ms never leaves 2 s of silence: only the slow window can end it.
    options.trickleBytesPerSecond = 20;
    start(options);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        test::TempStoreDir storeDir;
        const store::StoreHandle store(store::Container::open(storeDir.file()));
        auto u = makeUpdater(store, (std::string(c.name) + ".ini").c_str(), std::chrono::seconds(2),
                             std::chrono::seconds(4));
        u->setCaseDataEndpoint(service->endpoint());
        service->setFaults({{c.fault, 3}});

        const UpdateOutcome outcome = runUpdateOutcome(*u);
        ASSERT_TRUE(outcome.error);
        EXPECT_FALSE(outcome.cancelled);
        EXPECT_EQ(outcome.failedPage, 3);
        try {
            std::rethrow_exception(outcome.error);
        } catch (const TransportError &e) {
            EXPECT_EQ(e.cause(), TransportError::Cause::StoppedSending) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
        } catch (...) {
            ADD_FAILURE() << "not a TransportError: " << describe(outcome.error);
        }
        EXPECT_EQ(storedCases(store), expectedCases({}, 80));
        EXPECT_FALSE(u->newestCasesDate());
        EXPECT_FALSE(u->progressPublisher().progress());

        service->setFaults({});
        const UpdateOutcome next = runUpdateOutcome(*u);
        ASSERT_FALSE(next.error) << describe(next.error);
        EXPECT_EQ(storedCases(store), expectedCases());
        EXPECT_EQ(u->newestCasesDate(), "2021-08-04");
    }
}

// Cancel ends the update at once, in the middle of a page that is not coming or between two pages,
// as cancelled rather than failed: the page committed before stays, nothing moves in the settings,
// and the next update runs as usual and converges. The limits are the real ones, so a cancel that
// did not work would end as "stopped sending" 30 s later.
TEST_F(Update, CancelKeepsWhatWasCommitted)
{
    enum class When { MidPage, BetweenPages };
    struct Case {
        const char *name;
        When when;
        std::vector<std::string> pagesAsked;
    };
    const std::vector<Case> cases = {
        {"mid-page", When::MidPage, {"1", "2"}},
        {"between pages", When::BetweenPages, {"1"}},
    };
    start();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        test::TempStoreDir storeDir;
        const store::StoreHandle store(store::Container::open(storeDir.file()));
        auto u = makeUpdater(store, (std::string(c.name) + ".ini").c_str());
        u->setCaseDataEndpoint(service->endpoint());
        service->clearRequests();
        service->setFaults(c.when == When::MidPage ? std::vector<Fault>{{Fault::Kind::Stall, 2}}
                                                   : std::vector<Fault>{});
        // Between pages: as page 1 commits, on the update's own thread.
        std::optional<store::ObserverId> observer;
        if (c.when == When::BetweenPages)
            observer = store.container()->addChangeObserver([&u](store::RecordType type, const store::Context *) {
                if (type == store::RecordType::AreaCodeName)
                    u->cancel();
            });

        std::optional<UpdateOutcome> outcome;
        u->startUpdate([&](const UpdateOutcome &o) { outcome = o; });
        if (c.when == When::MidPage) {
            ASSERT_TRUE(test::waitFor([&] { return service->requests().size() == 2; }));
            u->cancel();
        }
        ASSERT_TRUE(test::waitFor([&] { return outcome.has_value(); }, 120000));
        if (observer)
            store.container()->removeChangeObserver(*observer);
        EXPECT_TRUE(outcome->cancelled);
        EXPECT_FALSE(outcome->error) << describe(outcome->error);
        EXPECT_FALSE(outcome->succeeded());
        EXPECT_EQ(requestedPages(), c.pagesAsked);
        EXPECT_EQ(storedCases(store), expectedCases({}, 40));
        EXPECT_FALSE(u->newestCasesDate());
        EXPECT_FALSE(u->settings().continuation());
        EXPECT_FALSE(u->progressPublisher().progress());

        // A cancel with no update running does not reach the next one.
        u->cancel();
        service->setFaults({});
        const UpdateOutcome next = runUpdateOutcome(*u);
        ASSERT_FALSE(next.error) << describe(next.error);
        EXPECT_FALSE(next.cancelled);
        EXPECT_EQ(storedCases(store), expectedCases());
        EXPECT_EQ(u->newestCasesDate(), "2021-08-04");
    }
}

TEST(Endpoint, PlainHttpOnlyForLoopbackHosts)
{
    const std::vector<std::pair<std::string, bool>> cases = {
        {"https://api.coronavirus.data.gov.uk/v1/data", true},
        {"HTTPS://example.com", true},
        {"http://127.0.0.1:8080/v1/data", true},
        {"http://127.45.6.7", true},
        {"http://localhost:9/x", true},
        {"http://LOCALHOST", true},
        {"http://[::1]:8080/", true},
        {"http://example.com/v1/data", false},
        {"http://128.0.0.1", false},
        {"http://10.0.0.1", false},
        {"http://[::2]", false},
        {"http://127.0.0.1.example.com", false},
        {"http://localhost.example.com", false},
        {"ftp://localhost", false},
        {"file:///etc/passwd", false},
        {"not a url", false},
    };
    for (const auto &[url, allowed] : cases) {
        if (allowed)
            EXPECT_NO_THROW(checkEndpointAllowed(url)) << url;
        else
            EXPECT_THROW(checkEndpointAllowed(url), TransportError) << url;
    }
}

TEST(RequestUrl, EncodesTheQuery)
{
    const std::string &structure = encodedStructure;
    EXPECT_EQ(DataUpdater::makeRequestURL("https://api.coronavirus.data.gov.uk", std::nullopt, 1),
              "https://api.coronavirus.data.gov.uk/v1/data?format=csv&structure=" + structure +
                  "&filters=areaType%3Dltla&page=1");
    EXPECT_EQ(DataUpdater::makeRequestURL("http://127.0.0.1:8080/", "2021-08-01", 29),
              "http://127.0.0.1:8080/v1/data?format=csv&structure=" + structure +
                  "&filters=areaType%3Dltla%3Bdate%3E2021-08-01&page=29");
}

// Only the unreserved ASCII characters pass unencoded, whatever the locale says is a letter; a
// single-byte locale (where é is alphanumeric) is tried where one is installed.
TEST(RequestUrl, EncodesEveryByteOutsideTheUnreservedSetInAnyLocale)
{
    const std::string unreserved = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~";
    const std::string saved = std::setlocale(LC_CTYPE, nullptr);
    std::vector<std::string> locales = {saved};
    for (const char *name : {"de_DE.ISO-8859-1", "en_GB.ISO-8859-1", "en_US.ISO-8859-1", "fr_FR.ISO-8859-1"})
        if (std::setlocale(LC_CTYPE, name))
            locales.push_back(name);
    for (const std::string &locale : locales) {
        std::setlocale(LC_CTYPE, locale.c_str());
        for (int byte = 0; byte < 256; ++byte) {
            const char c = char(byte);
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", byte);
            const std::string expected = unreserved.find(c) != std::string::npos ? std::string(1, c) : escaped;
            EXPECT_EQ(percentEncode(std::string_view(&c, 1)), expected) << "byte " << byte << " in " << locale;
        }
    }
    std::setlocale(LC_CTYPE, saved.c_str());
}

TEST(Describe, NamesEveryKindOfError)
{
    EXPECT_NE(
        describe(std::make_exception_ptr(DataUpdateError::unexpectedColumnHeaders())).find("unexpectedColumnHeaders"),
        std::string::npos);
    EXPECT_EQ(describe(std::make_exception_ptr(store::StoreError("disk full", "{}"))), "disk full");
    EXPECT_EQ(describe(std::make_exception_ptr(TransportError("no route"))), "no route");
    EXPECT_EQ(describe(std::make_exception_ptr(42)), "Unknown error");
    EXPECT_EQ(describe(nullptr), "");
}

// A store open for viewing only fails the update before anything is asked for.
TEST_F(Update, AReadOnlyStoreSaysItCannotWrite)
{
    start();
    const store::StoreHandle readOnly(store::Container::open(dir.file(), store::Container::OpenMode::ReadOnly));
    auto u = makeUpdater(readOnly, "settings.ini");
    const UpdateOutcome outcome = runUpdateOutcome(*u);
    ASSERT_TRUE(outcome.error);
    EXPECT_TRUE(service->requests().empty());
    EXPECT_NE(describe(outcome.error).find("cannot write"), std::string::npos) << describe(outcome.error);
    EXPECT_THROW(std::rethrow_exception(outcome.error), store::StoreError);
}

// An import, a population load and an index build take what the window leaves: their thread runs
// at a lower priority than the thread that starts them.
TEST(UpdateJob, RunsItsWorkAtALowerPriority)
{
    const auto threadNice = [] { return ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid())); };
    const int own = threadNice();
    const int expected = std::min(own + tessaly::importer::UpdateJob::kBackgroundNice, 19);
    // Each start makes a thread of its own, each at the same lower priority.
    std::vector<int> seen;
    tessaly::importer::UpdateJob job;
    for (int run = 0; run < 2; ++run) {
        job.start([&] { seen.push_back(threadNice()); });
        job.join();
    }
    EXPECT_EQ(seen, (std::vector<int>{expected, expected}));
    EXPECT_EQ(threadNice(), own) << "the thread that starts the work keeps its own";
}

TEST(Settings, DefaultEndpointAndDate)
{
    test::TempStoreDir dir;
    DataUpdater updater(store::StoreHandle(store::Container::open(dir.file())),
                        {QString::fromStdString((dir.path() / "s.ini").string()), {}, nullptr});
    EXPECT_EQ(updater.caseDataEndpoint(), "https://api.coronavirus.data.gov.uk");
    EXPECT_FALSE(updater.newestCasesDate());
    updater.setNewestCasesDate("2021-01-01");
    EXPECT_EQ(updater.newestCasesDate(), "2021-01-01");
}

} // namespace

// The state of the updates ("newestCasesDate", the continuation) belongs to the store it
// describes. A store that is new, moved aside or replaced is filled from the start of the data,
// whatever the settings say; a store written by an earlier version, which kept the state only in
// the settings, takes the settings over when it holds the rows they describe.
TEST_F(Update, TheStoreDecidesWhereTheNextUpdateStarts)
{
    struct Case {
        const char *name;
        // Prepares the store that the update then runs on (a fresh one unless it opens another).
        std::function<void(const std::filesystem::path &store)> prepare;
        // The date filter the first request must carry ("" for none) and where it starts.
        std::string expectedFilter;
        std::string expectedFirstPage;
    };
    // Makes `file` a store as an earlier version left it: its import state only in the settings.
    const auto asEarlierVersion = [](const std::filesystem::path &file) {
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, "DROP TABLE CasesImportState", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    };
    const std::vector<Case> cases = {
        {"a new store beside settings of a full one", [](const std::filesystem::path &) {}, "areaType=ltla", "1"},
        {"a new store beside settings of one that stopped at its page limit",
         [this](const std::filesystem::path &) {
             updater->settings().setImportState({std::nullopt, Continuation{3, "2021-08-04", ""}, false});
         },
         "areaType=ltla", "1"},
        {"an earlier version's store with the rows its settings describe",
         [&](const std::filesystem::path &file) {
             asEarlierVersion(file);
             updater->settings().setImportState({"2021-08-01", std::nullopt, false});
         },
         "areaType=ltla;date>2021-08-01", "1"},
        {"an earlier version's store that stopped at its page limit",
         [&](const std::filesystem::path &file) {
             asEarlierVersion(file);
             updater->settings().setImportState({"2021-08-01", Continuation{2, "2021-08-04", "2021-08-01"}, false});
         },
         "areaType=ltla;date>2021-08-01", "2"},
        {"an earlier version's store older than its settings",
         [&](const std::filesystem::path &file) {
             asEarlierVersion(file);
             updater->settings().setImportState({"2021-09-30", std::nullopt, false});
         },
         "areaType=ltla", "1"},
        {"an earlier version's store whose settings hold a date far ahead",
         [&](const std::filesystem::path &file) {
             asEarlierVersion(file);
             updater->settings().setImportState({"9999-12-31", std::nullopt, false});
         },
         "areaType=ltla", "1"},
        {"an earlier version's store whose settings hold no date",
         [&](const std::filesystem::path &file) {
             asEarlierVersion(file);
             updater->settings().setNewestCasesDate("2021-02-30");
         },
         "areaType=ltla", "1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        test::TempStoreDir storeDir;
        const auto file = storeDir.file();
        // A first store fully imported: the settings now describe it.
        start();
        ASSERT_FALSE(runUpdate());
        ASSERT_EQ(updater->settings().newestCasesDate(), "2021-08-04");
        const bool earlierVersion = std::string(c.name).find("earlier version") != std::string::npos;
        if (earlierVersion) {
            // The earlier version's store holds every row up to 2021-08-04.
            store::StoreHandle other{store::Container::open(file)};
            auto filler = makeUpdater(other, "filler.ini");
            filler->setCaseDataEndpoint(service->endpoint());
            ASSERT_FALSE(runUpdate(*filler));
        }
        c.prepare(file);
        store::StoreHandle next{store::Container::open(file)};
        auto u = makeUpdater(next, "settings.ini");
        service->setFaults({});
        const std::size_t before = service->requests().size();
        ASSERT_FALSE(runUpdate(*u)) << log.str();
        const auto requests = service->requests();
        ASSERT_GT(requests.size(), before);
        EXPECT_EQ(requests[before].param("filters"), c.expectedFilter);
        EXPECT_EQ(requests[before].param("page"), c.expectedFirstPage);
        // Whatever it started from, the store now holds everything the service has.
        EXPECT_EQ(storedCases(next), expectedCases());
        EXPECT_EQ(u->newestCasesDate(), "2021-08-04");
        // The settings keep a copy for outside tools.
        EXPECT_EQ(u->settings().newestCasesDate(), "2021-08-04");
        EXPECT_FALSE(u->settings().continuation());
    }
}
