// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Times full runs of the area search over all sample areas, on a store holding the whole sample
// history and on one holding its last 90 days (a run reads at most the newest 62 days of an area,
// so the short store holds all a run reads and the ratio shows whether the cost grows with the
// history), and in the same run the bare SQL statements a run issues, executed in a loop over raw
// SQLite. Prints medians and the ratios full/90 days and
// run/bare SQL, and how long the main thread is busy per run.

#include "stats/searchusecase.h"
#include "stats/weeklyrates.h"
#include "store/databaseworker.h"
#include "tests/stats/samplestore.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>

#include <sqlite3.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <future>
#include <optional>
#include <string>
#include <vector>

using Clock = std::chrono::steady_clock;
using tessaly::stats::SearchUseCase;

namespace {

constexpr int kRepeats = 15;

double ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// CPU time of the calling thread, or of the whole process; unlike wall time it does not count
// the time other programs on the machine take.
double cpuMs(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Marks when the main thread starts delivering one of the search's queued results.
class DeliveryWatch : public QObject {
public:
    std::optional<double> firstDelivery; // main thread CPU time, ms

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MetaCall && !firstDelivery)
            firstDelivery = cpuMs(CLOCK_THREAD_CPUTIME_ID);
        return false;
    }
};

// One run started by a refresh (which computes the rates again from the store): the time from the
// refresh to the published statistics (wall and process CPU time), and the main thread's share
// of it in CPU time: the call itself plus every stretch from the delivery of a queued result
// to the return to the event loop.
struct OneRun {
    double runMs = 0;
    double runCpuMs = 0;
    double mainThreadUs = 0;
    double longestSliceUs = 0;
};

OneRun timeOneRun(SearchUseCase &search)
{
    DeliveryWatch watch;
    search.installEventFilter(&watch);
    Clock::time_point published;
    bool finished = false;
    auto onStats = QObject::connect(&search, &SearchUseCase::growthStatsChanged, [&] {
        if (search.growthStats())
            published = Clock::now();
    });
    auto onFinish = QObject::connect(&search, &SearchUseCase::runFinished, [&] { finished = true; });

    OneRun figures;
    const double processStarted = cpuMs(CLOCK_PROCESS_CPUTIME_ID);
    const double threadStarted = cpuMs(CLOCK_THREAD_CPUTIME_ID);
    const auto started = Clock::now();
    search.updateResults();
    figures.mainThreadUs = (cpuMs(CLOCK_THREAD_CPUTIME_ID) - threadStarted) * 1000;
    figures.longestSliceUs = figures.mainThreadUs;
    double processAtPublication = 0;
    while (!finished) {
        watch.firstDelivery.reset();
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (watch.firstDelivery) {
            const double slice = (cpuMs(CLOCK_THREAD_CPUTIME_ID) - *watch.firstDelivery) * 1000;
            figures.mainThreadUs += slice;
            figures.longestSliceUs = std::max(figures.longestSliceUs, slice);
        }
        if (published != Clock::time_point() && processAtPublication == 0)
            processAtPublication = cpuMs(CLOCK_PROCESS_CPUTIME_ID);
    }
    figures.runMs = ms(published - started);
    figures.runCpuMs = processAtPublication - processStarted;
    QObject::disconnect(onStats);
    QObject::disconnect(onFinish);
    search.removeEventFilter(&watch);
    return figures;
}

// The statements of one run, stepped over raw SQLite with prepared statements, as a baseline.
class BareRun {
public:
    BareRun(const std::filesystem::path &file, const std::vector<std::string> &ages) : m_ages(ages)
    {
        sqlite3_open_v2(file.c_str(), &m_db, SQLITE_OPEN_READONLY, nullptr);
        m_names = prepare("SELECT areaCode, areaName FROM AreaCodeName ORDER BY areaName ASC");
        m_populations = prepare("SELECT age, areaCode, population FROM AreaAgeDemographics WHERE areaCode IN "
                                "(SELECT value FROM json_each(?))");
        std::string in;
        for (std::size_t i = 0; i < ages.size(); ++i)
            in += i ? ", ?" : "?";
        m_cases = prepare("SELECT age, areaCode, cases, date FROM AreaAgeDateCases WHERE (areaCode = ?) AND (age IN (" +
                          in + ")) ORDER BY date DESC, age DESC LIMIT " + std::to_string(62 * ages.size()));
    }
    ~BareRun()
    {
        for (auto *s : {m_names, m_populations, m_cases})
            sqlite3_finalize(s);
        sqlite3_close(m_db);
    }

    std::string casesPlan()
    {
        sqlite3_stmt *plan = prepare("EXPLAIN QUERY PLAN " + std::string(sqlite3_sql(m_cases)));
        std::string text;
        while (sqlite3_step(plan) == SQLITE_ROW)
            text +=
                std::string(text.empty() ? "" : "; ") + reinterpret_cast<const char *>(sqlite3_column_text(plan, 3));
        sqlite3_finalize(plan);
        return text;
    }

    double time()
    {
        const auto started = Clock::now();
        std::vector<std::string> codes;
        while (sqlite3_step(m_names) == SQLITE_ROW) {
            codes.emplace_back(text(m_names, 0));
            m_sink += text(m_names, 1).size();
        }
        sqlite3_reset(m_names);
        std::string json = "[";
        for (const auto &code : codes)
            json += (json.size() > 1 ? ",\"" : "\"") + code + "\"";
        json += "]";
        sqlite3_bind_text(m_populations, 1, json.data(), int(json.size()), SQLITE_TRANSIENT);
        while (sqlite3_step(m_populations) == SQLITE_ROW)
            m_sink += std::size_t(sqlite3_column_int(m_populations, 2)) + text(m_populations, 0).size();
        sqlite3_reset(m_populations);
        for (const auto &code : codes) {
            sqlite3_bind_text(m_cases, 1, code.data(), int(code.size()), SQLITE_TRANSIENT);
            for (std::size_t i = 0; i < m_ages.size(); ++i)
                sqlite3_bind_text(m_cases, int(i + 2), m_ages[i].data(), int(m_ages[i].size()), SQLITE_TRANSIENT);
            while (sqlite3_step(m_cases) == SQLITE_ROW)
                m_sink += std::size_t(sqlite3_column_int(m_cases, 2)) + text(m_cases, 3).size();
            sqlite3_reset(m_cases);
        }
        return ms(Clock::now() - started);
    }

private:
    sqlite3_stmt *prepare(const std::string &sql)
    {
        sqlite3_stmt *s = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.c_str(), -1, &s, nullptr) != SQLITE_OK)
            std::fprintf(stderr, "cannot prepare %s: %s\n", sql.c_str(), sqlite3_errmsg(m_db));
        return s;
    }
    static std::string_view text(sqlite3_stmt *s, int column)
    {
        return {reinterpret_cast<const char *>(sqlite3_column_text(s, column)),
                std::size_t(sqlite3_column_bytes(s, column))};
    }

    std::vector<std::string> m_ages;
    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_names = nullptr, *m_populations = nullptr, *m_cases = nullptr;
    std::size_t m_sink = 0;
};

struct Measured {
    double runMs;          // median, assignment to published statistics
    double mainThreadUs;   // median main-thread time of one run
    double longestSliceUs; // longest single main-thread stretch of any run
    double bareMs;         // median of the bare statements
    double bareFreshMs;    // the same on a new connection each time
    double runCpuMs;       // medians of the same in CPU time
    double bareCpuMs;
};

// Runs and bare loops alternate, so that load from elsewhere on the machine hits both alike.
Measured measure(const tessaly::store::StoreHandle &controller, const std::vector<std::string> &ages)
{
    tessaly::store::DatabaseWorker worker(controller.container());
    SearchUseCase search(worker);
    search.setAges(ages);
    BareRun bare(controller.container()->path(), ages);
    std::vector<double> runs, mainThread, bareTimes, freshTimes, runCpu, bareCpu;
    double longest = 0;
    // The bare loops run on the worker's thread, as the runs do. On a virtual machine one core can
    // run markedly slower than another for seconds at a time, and a baseline timed on another
    // thread would count that difference as the search's.
    const auto onWorker = [&worker](auto work) {
        std::promise<decltype(work())> done;
        auto result = done.get_future();
        worker.post([&done, &work](tessaly::store::Context &) { done.set_value(work()); });
        return result.get();
    };
    for (int i = 0; i < kRepeats + 1; ++i) {
        const OneRun run = timeOneRun(search);
        const auto [bareMs, bareCpuMs] = onWorker([&bare] {
            const double cpuStarted = cpuMs(CLOCK_THREAD_CPUTIME_ID);
            const double wallMs = bare.time();
            return std::pair(wallMs, cpuMs(CLOCK_THREAD_CPUTIME_ID) - cpuStarted);
        });
        const double freshMs = onWorker([&controller, &ages] {
            BareRun fresh(controller.container()->path(), ages);
            return fresh.time();
        });
        if (i == 0)
            continue; // warm-up
        runs.push_back(run.runMs);
        mainThread.push_back(run.mainThreadUs);
        longest = std::max(longest, run.longestSliceUs);
        bareTimes.push_back(bareMs);
        freshTimes.push_back(freshMs);
        runCpu.push_back(run.runCpuMs);
        bareCpu.push_back(bareCpuMs);
    }
    return {median(runs),       median(mainThread), longest,        median(bareTimes),
            median(freshTimes), median(runCpu),     median(bareCpu)};
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // "--work DIR" keeps the stores in DIR and reuses them on the next start.
    QTemporaryDir dir;
    std::filesystem::path root = dir.path().toStdString();
    const QStringList args = QCoreApplication::arguments();
    if (const auto i = args.indexOf(QStringLiteral("--work")); i > 0 && i + 1 < args.size())
        root = args[i + 1].toStdString();

    tessaly::sampleservice::WorldOptions fullWorld; // the whole sample history, all 315 areas
    tessaly::sampleservice::WorldOptions recentWorld = fullWorld;
    recentWorld.firstDate =
        tessaly::sampleservice::World::dateText(tessaly::sampleservice::World::dayNumber(fullWorld.lastDate) - 89);

    struct Store {
        const char *name;
        tessaly::sampleservice::WorldOptions world;
        std::unique_ptr<tessaly::store::StoreHandle> controller;
    };
    Store stores[] = {{"full history", fullWorld, nullptr}, {"last 90 days", recentWorld, nullptr}};
    for (auto &store : stores) {
        const auto folder = root / store.name;
        std::filesystem::create_directories(folder);
        const auto started = Clock::now();
        const bool filled = std::filesystem::exists(folder / "Tessaly.sqlite");
        store.controller =
            std::make_unique<tessaly::store::StoreHandle>(tessaly::store::Container::open(folder / "Tessaly.sqlite"));
        if (!filled)
            tessaly::test::fillFromSampleService(*store.controller, store.world, folder);
        const auto context = store.controller->container()->newBackgroundContext();
        std::printf("%s store: %s to %s, %zu case records (filled from the sample service in %.1f s)\n", store.name,
                    store.world.firstDate.c_str(), store.world.lastDate.c_str(),
                    context->count<tessaly::store::AreaAgeDateCases>(), ms(Clock::now() - started) / 1000);
    }

    {
        BareRun plan(stores[0].controller->container()->path(), {"10_14"});
        std::printf("rate statement plan: %s\n\n", plan.casesPlan().c_str());
    }

    bool withinTargets = true;
    const std::vector<std::pair<const char *, std::vector<std::string>>> selections = {
        {"all 19 bands", tessaly::sampleservice::World::fiveYearBands()},
        {"default band 10_14", {"10_14"}},
    };
    for (const auto &[label, ages] : selections) {
        const Measured full = measure(*stores[0].controller, ages);
        const Measured recent = measure(*stores[1].controller, ages);
        std::printf("%s, 315 areas, median of %d runs:\n", label, kRepeats);
        for (const auto &[name, m] : {std::pair{"full history", full}, std::pair{"last 90 days", recent}}) {
            const double ratio = m.runMs / m.bareMs;
            std::printf(
                "  %-13s run %7.2f ms   bare SQL %7.2f ms   run/bare %.2f%s   (bare on a new connection %.2f ms)\n",
                name, m.runMs, m.bareMs, ratio, ratio <= 1.5 ? "" : "  ABOVE 1.5", m.bareFreshMs);
            std::printf("  %-13s CPU time: run %.2f ms, bare SQL %.2f ms, run/bare %.2f\n", "", m.runCpuMs, m.bareCpuMs,
                        m.runCpuMs / m.bareCpuMs);
            std::printf("  %-13s main thread per run %.0f us, longest stretch %.0f us%s\n", "", m.mainThreadUs,
                        m.longestSliceUs, m.longestSliceUs < 1000 ? "" : "  ABOVE 1 ms");
            withinTargets = withinTargets && ratio <= 1.5 && m.longestSliceUs < 1000;
        }
        const double historyRatio = full.runMs / recent.runMs;
        std::printf("  full/90 days %.2f%s (CPU time %.2f)\n\n", historyRatio, historyRatio <= 1.5 ? "" : "  ABOVE 1.5",
                    full.runCpuMs / recent.runCpuMs);
        withinTargets = withinTargets && historyRatio <= 1.5;
    }
    std::printf("%s\n", withinTargets ? "all targets met" : "a target was missed");
    return withinTargets ? 0 : 1;
}
