// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Date series over the full sample history of one area in all nineteen bands.
//
// 1. Runs a full import from the sample service while a DateUseCase is open on one area, and
//    prints how many times the series was rebuilt per committed page.
// 2. Prints the time from assigning the ages to the published series, against a bare SQLite
//    fetch of the same rows in the same order, and their ratio (target: at most 2).

#include "import/dataupdater.h"
#include "series/dateusecase.h"
#include "store/container.h"
#include "store/databaseworker.h"
#include "store/storehandle.h"
#include "store/storenotifier.h"
#include "tools/sampleservice/sampleservice.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QThread>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

using namespace tessaly;
using Clock = std::chrono::steady_clock;

namespace {

// Keeps this thread's event loop turning until the condition holds, and returns false once the
// time is up. The condition is tested before the deadline, so one that already holds returns true
// without handling any event, even with a timeout of 0. The default is ten minutes.
bool spinUntil(const std::function<bool()> &condition, int timeoutMs = 600000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        // Results queued to this thread are delivered only in here. The call returns once nothing
        // is pending or after about 5 ms of handling events, so the loop polls instead of sleeping
        // until something arrives.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// Takes its own copy, so sorting leaves the caller's order alone. The list must not be empty. With
// 15 values the result is index 7 of the sorted list; an even count gives the upper of the two
// middle values.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Row {
    std::string age, areaCode, date;
    int cases;
};

// The same rows as the series' query, straight from SQLite into plain structs.
std::vector<Row> bareFetch(sqlite3 *db, const std::string &areaCode, const std::vector<std::string> &ages)
{
    // Only placeholders are joined into the text, one per age, so 19 bands give 19 question marks;
    // the values themselves are bound below.
    std::string sql = "SELECT age, areaCode, cases, date FROM AreaAgeDateCases WHERE areaCode IN (?) AND age IN (";
    for (std::size_t i = 0; i < ages.size(); ++i)
        sql += i ? ",?" : "?";
    sql += ") ORDER BY date ASC, areaCode DESC, age DESC";
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "prepare failed: %s\n", sqlite3_errmsg(db));
        std::exit(EXIT_FAILURE);
    }
    // SQLite counts parameters from 1. The area takes 1 and the ages follow from 2, so the last of
    // 19 bands is bound to 20.
    sqlite3_bind_text(statement, 1, areaCode.c_str(), -1, SQLITE_TRANSIENT);
    for (std::size_t i = 0; i < ages.size(); ++i)
        sqlite3_bind_text(statement, int(i + 2), ages[i].c_str(), -1, SQLITE_TRANSIENT);
    std::vector<Row> rows;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        // SQLite's text pointer is valid only until the next step, so each value is copied into a
        // string of its own.
        const auto text = [&](int column) {
            return std::string(reinterpret_cast<const char *>(sqlite3_column_text(statement, column)),
                               std::size_t(sqlite3_column_bytes(statement, column)));
        };
        // The query returns age, areaCode, cases, date, while Row keeps cases last; hence column 3
        // before column 2.
        rows.push_back({text(0), text(1), text(3), sqlite3_column_int(statement, 2)});
    }
    sqlite3_finalize(statement);
    return rows;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Declared before the store handle and the worker, so it is destroyed after them and the
    // directory is removed only once they are gone.
    QTemporaryDir dir;
    const auto storeFile = std::filesystem::path(dir.path().toStdString()) / "Tessaly.sqlite";

    sampleservice::SampleService service;
    service.start();
    const sampleservice::World &world = service.world();
    const auto &bands = sampleservice::World::fiveYearBands();
    const std::size_t areaIndex = 0;

    stats::Area area;
    area.id = world.areas()[areaIndex].code;
    area.name = world.areas()[areaIndex].name;
    for (const auto &band : bands)
        area.populationsForAges[band] = world.population(areaIndex, band);

    store::StoreHandle controller(store::Container::open(storeFile));
    store::DatabaseWorker worker(controller.container());
    // The updater keeps a pointer to this log, so it has to be declared first and outlive it.
    std::ostringstream importLog;
    importer::DataUpdater updater(controller, {dir.filePath("settings.ini"), {}, &importLog});
    updater.setCaseDataEndpoint(service.endpoint());

    std::printf("sample world: %zu areas, %zu dates (%s to %s), %zu lines per page\n", world.areas().size(),
                world.dates().size(), world.dates().front().c_str(), world.dates().back().c_str(), service.pageSize());

    // --- recomputes per committed page during a full import --------------------------------
    {
        series::DateUseCase useCase(worker);
        useCase.setAreas({area});
        useCase.setAges(bands);
        // The first series over the still empty store counts as a recompute too. Waiting for it
        // and subtracting the count keeps it out of the figure per page.
        spinUntil([&] { return useCase.recomputeCount() >= 1; });
        const std::size_t before = useCase.recomputeCount();

        // Atomic because a lambda connected without a receiver runs on whichever thread emits the
        // signal.
        std::atomic<int> pages = 0;
        const auto connection =
            QObject::connect(&controller.container()->notifier(), &store::StoreNotifier::wasReset, [&] { ++pages; });
        bool finished = false;
        std::exception_ptr error;
        const auto start = Clock::now();
        updater.startUpdate([&](std::exception_ptr e) {
            error = e;
            finished = true;
        });
        if (!spinUntil([&] { return finished; })) {
            std::fprintf(stderr, "the import did not finish\n");
            return EXIT_FAILURE;
        }
        const double importMs = millisecondsSince(start);
        QObject::disconnect(connection);
        if (error) {
            std::fprintf(stderr, "the import failed:\n%s\n", importLog.str().c_str());
            return EXIT_FAILURE;
        }
        // Let the last page's announcements reach the series.
        const std::size_t expectedRows = world.dates().size();
        // The series is complete when it has one row per date of the sample world. If it is still
        // short after 60 seconds the run goes on, and the counts printed below show the gap.
        spinUntil([&] { return useCase.dateSeries().cases.size() == expectedRows; }, 60000);
        const std::size_t recomputes = useCase.recomputeCount() - before;
        // For example, 12 recomputes over 10 pages print 1.20; with no page committed the ratio is
        // printed as 0 instead of dividing by zero.
        std::printf("full import: %.0f ms, %d pages committed, %zu series recomputes, %.2f per page\n", importMs,
                    pages.load(), recomputes, pages ? double(recomputes) / pages : 0.0);
        std::printf("series rows after the import: %zu of %zu dates\n", useCase.dateSeries().cases.size(),
                    expectedRows);
    }

    // --- assigning the ages to the published series, against a bare fetch ---------------
    // The two are measured in alternation, so that both meet the same state of caches and files.
    sqlite3 *db = nullptr;
    // A second, read-only connection, so the baseline bypasses the store's own classes and cannot
    // change the file.
    if (sqlite3_open_v2(storeFile.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "cannot open %s\n", storeFile.c_str());
        return EXIT_FAILURE;
    }
    constexpr int kRounds = 15;
    std::vector<double> seriesMs, bareMs;
    std::size_t seriesRows = 0, records = 0;
    for (int round = 0; round < kRounds; ++round) {
        {
            // A new use case each round, so no round starts with a series already held from the
            // one before.
            series::DateUseCase useCase(worker);
            useCase.setAreas({area});
            bool published = false;
            // Connected after the areas are set, so a signal emitted directly by that call does
            // not end the wait early.
            QObject::connect(&useCase, &series::DateUseCase::dateSeriesChanged, [&] { published = true; });
            const auto start = Clock::now();
            useCase.setAges(bands);
            // The measured time includes the delivery through the event loop, not just the query
            // and the computation.
            spinUntil([&] { return published; });
            seriesMs.push_back(millisecondsSince(start));
            seriesRows = useCase.dateSeries().cases.size();
        }
        // This clock covers preparing, binding, stepping and copying into rows, since bareFetch
        // does all of that on each call.
        const auto start = Clock::now();
        const auto rows = bareFetch(db, area.id, bands);
        bareMs.push_back(millisecondsSince(start));
        records = rows.size();
    }
    sqlite3_close(db);

    const double series = median(seriesMs), bare = median(bareMs);
    std::printf("one area, %zu bands: %zu records, %zu series rows\n", bands.size(), records, seriesRows);
    std::printf("ages assigned to series published: %.2f ms (median of %d)\n", series, kRounds);
    std::printf("bare SQLite fetch of the same rows:    %.2f ms (median of %d)\n", bare, kRounds);
    // A series median of 30 ms against a bare one of 20 ms prints 1.50. The ratio is only
    // reported: missing the target does not change the exit code.
    std::printf("ratio: %.2f (target: at most 2)\n", series / bare);
    return EXIT_SUCCESS;
}
