// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

// How the list screen keeps up, in one run of the application offscreen on the sample service:
//  - the longest stall of the UI thread during the first full import (every page resets the
//    store and re-runs the search), against the longest stall over the same length of idle time,
//    and against the one-frame budget of 16 ms at 60 Hz. A stall is measured twice: as the wall
//    time between two turns of the event loop (which also counts time the thread waited for a
//    CPU while the importer, the sample service and anything else on the machine ran), and as the
//    UI thread's own CPU time in one turn (the work it did itself). The monitor's timer keeps the
//    UI thread turning without a pause, so the thread never sleeps as the application's does and
//    loses the head start a waking thread gets over busy ones. With --paced, the import is
//    watched as a window is instead: a timer ticks at 60 Hz and the bench prints how late the
//    latest tick came, during the import, over the same length of idle time, and with a bare Qt
//    Quick window that only sweeps a bar as the progress bar does;
//  - the time from a keystroke in the search field, typed at a fast typist's pace, to the swap of
//    the first frame that can show its run's results, over the full sample world, against the
//    search run alone (a SearchUseCase on the same store, no screen, given each keystroke's text
//    right after that keystroke);
//  - drawing an area's whole history on the details screen's chart (the sample's 520 days, and
//    1,400 days as on a history up to the end of 2023): the longest UI-thread stall from handing
//    the chart a new series to the frame that shows it, against the 60 Hz frame budget;
//  - drawing five areas' whole histories on the compare screen's chart, measured the same way.
//  - the same for the details screen's age heat map, every week shown (the sample area's weeks, and
//    520 weeks of 19 bands as on ten years of history).

#include "ages/ageoptions.h"
#include "app/tessalyapp.h"
#include "import/dataupdater.h"
#include "stats/searchusecase.h"
#include "store/container.h"
#include "support/testsupport.h"
#include "tools/sampleservice/sampleservice.h"
#include "ui/ageheatmapchart.h"
#include "ui/appservices.h"
#include "ui/arealistcontroller.h"
#include "ui/comparechart.h"
#include "ui/serieschart.h"

#include <QDate>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

using tessaly::test::waitFor;

namespace {

constexpr double kFrameBudgetMs = 1000.0 / 60.0;

qint64 threadCpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

qint64 monotonicNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

struct Stall {
    double wallMs = 0; // longest wall time between two turns of the event loop
    double cpuMs = 0;  // longest CPU time the UI thread spent in one turn
};

// Watches the UI thread's event loop with a timer and notes, for each timeout, how late it came
// and the thread's own CPU time since the timeout before. With no interval the timer fires on
// every turn, so the lateness is the time the thread spent on one piece of work; with the 60 Hz
// interval it ticks as a window's frames would, and the thread sleeps between ticks as the
// application's does.
class StallMonitor {
public:
    static constexpr int kEveryTurn = 0;
    static constexpr int kEveryFrame = 16;

    explicit StallMonitor(int intervalMs = kEveryTurn)
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(intervalMs);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            const qint64 cpu = threadCpuNs();
            m_latestNs = std::max(m_latestNs, now - m_lastNs - qint64(m_timer.interval()) * 1000000);
            m_longestCpuNs = std::max(m_longestCpuNs, cpu - m_lastCpuNs);
            m_lastNs = now;
            m_lastCpuNs = cpu;
        });
    }
    void start()
    {
        m_latestNs = m_longestCpuNs = 0;
        m_clock.start();
        m_lastNs = 0;
        m_lastCpuNs = threadCpuNs();
        m_timer.start();
    }
    // The latest timeout's lateness, and the most CPU time the thread used between two timeouts.
    Stall stop()
    {
        m_timer.stop();
        return {double(m_latestNs) / 1e6, double(m_longestCpuNs) / 1e6};
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_lastNs = 0;
    qint64 m_lastCpuNs = 0;
    qint64 m_latestNs = 0;
    qint64 m_longestCpuNs = 0;
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Runs the event loop until a condition holds, as the application's own loop runs: woken by each
// event as it arrives, and at least every `lookEveryMs` to look at the condition again. Waiting
// with pauses between turns would deliver each event the bench times up to a pause late.
bool waitInLoop(const std::function<bool()> &condition, int timeoutMs = 20000, int lookEveryMs = 1)
{
    const QDeadlineTimer deadline(timeoutMs);
    QTimer look;
    look.start(lookEveryMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// The same, with the thread sleeping until the next event as an idle window's does: the condition
// is looked at every 50 ms only.
bool waitSleeping(const std::function<bool()> &condition, int timeoutMs)
{
    return waitInLoop(condition, timeoutMs, 50);
}

void require(bool ok, const char *what)
{
    if (!ok) {
        std::fprintf(stderr, "bench_ui_responsiveness: timed out waiting for %s\n", what);
        std::exit(EXIT_FAILURE);
    }
}

// Calls a function of the window's navigator, as the pages do.
void navigate(QQuickWindow &window, const char *function, const QVariant &argument = QVariant())
{
    QObject *navigator = window.property("navigator").value<QObject *>();
    const bool called =
        navigator && (argument.isValid() ? QMetaObject::invokeMethod(navigator, function, Q_ARG(QVariant, argument))
                                         : QMetaObject::invokeMethod(navigator, function));
    require(called, function);
}

} // namespace

int main(int argc, char **argv)
{
    // The store and settings of this run live in a temporary folder.
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // As on a desktop with OpenGL, frames are drawn on a render thread of their own; the offscreen
    // platform would otherwise rasterise every frame on the UI thread.
    if (qEnvironmentVariableIsEmpty("QSG_RENDER_LOOP"))
        qputenv("QSG_RENDER_LOOP", "threaded");

    tessaly::TessalyApp::setApplicationIdentity();
    QGuiApplication app(argc, argv);
    tessaly::TessalyApp::setUpLook();
    const bool paced = QCoreApplication::arguments().contains(QStringLiteral("--paced"));

    tessaly::sampleservice::SampleService service;
    service.start();
    QSettings().setValue(tessaly::importer::DataUpdater::caseDataEndpointKey,
                         QString::fromStdString(service.endpoint()));
    // The importer logs every batch to standard output; keep the figures readable.
    std::FILE *log = std::freopen("/dev/null", "w", stdout);
    (void)log;

    tessaly::TessalyApp tessaly(::tessaly::store::Container::open(::tessaly::store::Container::defaultLocation()));
    StallMonitor monitor;
    if (!tessaly.load())
        return EXIT_FAILURE;
    QQuickWindow *window = tessaly.window();
    auto *list = window->findChild<QQuickItem *>(QStringLiteral("areaList"));
    auto *controller = list->property("controller").value<tessaly::ui::AreaListController *>();
    int frames = 0;
    QObject::connect(window, &QQuickWindow::frameSwapped, [&frames] { ++frames; });

    // The import starts once the list is first shown.
    require(waitFor([&] { return controller->updateStatus()->isLoading(); }, 60000), "the first update to start");
    QElapsedTimer importClock;
    importClock.start();
    // Paced, the import is watched by 60 Hz ticks with the thread sleeping between them.
    StallMonitor ticks(StallMonitor::kEveryFrame);
    StallMonitor &watch = paced ? ticks : monitor;
    const auto waitWatching = paced ? &waitSleeping : &waitFor;
    watch.start();
    require(waitWatching([&] { return !controller->updateStatus()->isLoading(); }, 900000), "the first update to end");
    const Stall importStall = watch.stop();
    const double importMs = double(importClock.elapsed());
    require(waitFor([&] { return controller->growthStats().count == QString::number(service.world().areas().size()); }),
            "the search after the update");

    // Idle baseline: the same watch for as long as the import took, at most 5 s.
    const auto watchAsLongAsTheImport = [&] {
        QElapsedTimer watched;
        watched.start();
        watch.start();
        waitWatching([&] { return watched.elapsed() >= std::min<qint64>(qint64(importMs), 5000); }, 10000);
        return watch.stop();
    };
    const Stall idleStall = watchAsLongAsTheImport();

    // Paced, one more baseline: a bare Qt Quick window of the same size whose only content is a
    // bar sweeping as the update's progress bar does, watched the same way for as long: what a
    // window's frames alone cost the tick, each one synchronised with the render thread.
    Stall bareStall;
    if (paced) {
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData("import QtQuick\n"
                          "Window {\n"
                          "    Rectangle {\n"
                          "        y: 10; width: 250; height: 20; radius: 10; color: \"steelblue\"\n"
                          "        XAnimator on x { from: -250; to: 1000; duration: 1600; loops: Animation.Infinite }\n"
                          "    }\n"
                          "}\n",
                          QUrl());
        const std::unique_ptr<QQuickWindow> bare(qobject_cast<QQuickWindow *>(component.create()));
        require(bare != nullptr, "the bare window");
        bare->resize(window->size());
        bare->show();
        require(waitFor([&] { return bare->isExposed(); }), "the bare window to show");
        bareStall = watchAsLongAsTheImport();
    }

    // Keystrokes in the search field, each timed to the first frame after its search finished.
    window->requestActivate();
    require(QTest::qWaitForWindowActive(window), "the window to become active");
    QTest::keyClick(window, Qt::Key_F, Qt::ControlModifier);
    auto *search = controller->searchUseCase();
    // A keystroke is timed to the swap of the first frame synchronised after its run's end reached
    // the UI thread: the first frame that can show the run's results. Both moments are taken where
    // they happen, not where the waiting loop below next looks, which may be a turn of the event
    // loop later, one that drew a frame of its own.
    std::atomic<int> syncs = 0;
    std::mutex swapsMutex;
    std::vector<std::pair<int, qint64>> swaps; // each frame's sync number and the time of its swap
    const QMetaObject::Connection countSyncs = QObject::connect(
        window, &QQuickWindow::beforeSynchronizing, window, [&syncs] { ++syncs; }, Qt::DirectConnection);
    const QMetaObject::Connection timeSwaps = QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [&] {
            const std::lock_guard lock(swapsMutex);
            swaps.emplace_back(syncs.load(), monotonicNs());
        },
        Qt::DirectConnection);
    const auto swapOfSync = [&](int sync) -> qint64 {
        const std::lock_guard lock(swapsMutex);
        const auto found =
            std::find_if(swaps.begin(), swaps.end(), [sync](const auto &swap) { return swap.first >= sync; });
        return found == swaps.end() ? 0 : found->second;
    };
    int runsFinished = 0;
    qint64 runDoneAtNs = 0;
    int syncAfterRun = 0;
    const QMetaObject::Connection timeRuns =
        QObject::connect(search, &tessaly::stats::SearchUseCase::runFinished, window, [&] {
            ++runsFinished;
            runDoneAtNs = monotonicNs();
            syncAfterRun = syncs + 1;
            // A run whose results equal what is shown changes nothing on screen: ask for a frame anyway.
            window->update();
        });
    // The baseline: each keystroke's text searched again right after it by a use case of its own,
    // with no screen, so that both see the machine in the same state.
    tessaly::stats::SearchUseCase bare(tessaly.services().databaseWorker());
    bare.setAges({"10_14"});
    int bareFinished = 0;
    qint64 bareDoneAtNs = 0;
    QObject::connect(&bare, &tessaly::stats::SearchUseCase::runFinished, [&] {
        ++bareFinished;
        bareDoneAtNs = monotonicNs();
    });
    require(waitInLoop([&] { return bareFinished > 0; }), "the bare search");
    std::vector<double> bareMs;
    const std::vector<std::pair<Qt::Key, char>> keys = {
        {Qt::Key_H, 'h'},       {Qt::Key_A, 'a'},       {Qt::Key_M, 'm'}, {Qt::Key_Backspace, 0},
        {Qt::Key_Backspace, 0}, {Qt::Key_Backspace, 0}, {Qt::Key_E, 'e'}, {Qt::Key_Backspace, 0},
        {Qt::Key_S, 's'},       {Qt::Key_Backspace, 0}};
    std::vector<double> keystrokeMs, runDoneMs;
    // Three rounds time the keystrokes, then three more measure the UI thread's stalls. The stall
    // monitor keeps the UI thread turning without a pause, which on a machine of few cores takes
    // one from the search and the render thread, so it does not run while keystrokes are timed.
    constexpr qint64 kKeyIntervalNs = 125'000'000;
    qint64 lastKeyAtNs = 0;
    for (int round = 0; round < 6; ++round) {
        const bool timed = round < 3;
        if (round == 3)
            monitor.start();
        for (const auto &[key, character] : keys) {
            // Keys come at a fast typist's pace, eight a second, rather than each one the moment
            // the previous results are drawn: the window draws at most one frame per 60 Hz
            // interval, so a key pressed just after a frame always waits a whole interval for its
            // own echo, and its results for a second one, which no typing rhythm would keep doing.
            require(waitInLoop([&] { return monotonicNs() - lastKeyAtNs >= kKeyIntervalNs; }), "the next keystroke");
            const int finishedBefore = runsFinished;
            const qint64 keyAtNs = monotonicNs();
            lastKeyAtNs = keyAtNs;
            if (character)
                QTest::keyClick(window, character);
            else
                QTest::keyClick(window, key);
            require(waitInLoop([&] { return runsFinished > finishedBefore; }), "a search run");
            qint64 frameAtNs = 0;
            require(waitInLoop([&] { return (frameAtNs = swapOfSync(syncAfterRun)) != 0; }), "a frame");
            if (timed) {
                runDoneMs.push_back(double(runDoneAtNs - keyAtNs) / 1e6);
                keystrokeMs.push_back(double(frameAtNs - keyAtNs) / 1e6);
                const int before = bareFinished;
                const qint64 startAtNs = monotonicNs();
                bare.setSearchString(controller->searchString().toStdString());
                require(waitInLoop([&] { return bareFinished > before; }), "a bare search run");
                bareMs.push_back(double(bareDoneAtNs - startAtNs) / 1e6);
            }
        }
    }
    const Stall typingStall = monitor.stop();
    for (const auto &connection : {countSyncs, timeSwaps, timeRuns})
        QObject::disconnect(connection);

    // The figures so far are printed now, so that a later stage that fails does not lose them.
    std::fprintf(stderr, "full import: %.0f ms over %zu areas\n", importMs, service.world().areas().size());
    if (paced) {
        std::fprintf(stderr,
                     "latest 60 Hz tick during the import: %6.1f ms late (idle %.1f ms); against the frame budget of "
                     "%.1f ms: %.2f\n",
                     importStall.wallMs, idleStall.wallMs, kFrameBudgetMs, importStall.wallMs / kFrameBudgetMs);
        std::fprintf(stderr,
                     "most UI-thread CPU time between two ticks during the import: %6.1f ms (idle %.1f ms); against "
                     "the frame budget: %.2f\n",
                     importStall.cpuMs, idleStall.cpuMs, importStall.cpuMs / kFrameBudgetMs);
        std::fprintf(stderr,
                     "latest 60 Hz tick with a bare window that only sweeps a bar: %6.1f ms late; ratio import / bare "
                     "%.2f\n",
                     bareStall.wallMs, importStall.wallMs / std::max(bareStall.wallMs, 0.001));
    } else {
        std::fprintf(stderr,
                     "longest UI-thread stall during the import, wall time: %6.1f ms (idle %.1f ms, ratio %.2f); "
                     "against the 60 Hz frame budget of %.1f ms: %.2f\n",
                     importStall.wallMs, idleStall.wallMs, importStall.wallMs / std::max(idleStall.wallMs, 0.001),
                     kFrameBudgetMs, importStall.wallMs / kFrameBudgetMs);
        std::fprintf(stderr,
                     "longest UI-thread stall during the import, own CPU time: %6.1f ms (idle %.1f ms, ratio %.2f); "
                     "against the frame budget: %.2f\n",
                     importStall.cpuMs, idleStall.cpuMs, importStall.cpuMs / std::max(idleStall.cpuMs, 0.001),
                     importStall.cpuMs / kFrameBudgetMs);
    }
    std::fprintf(stderr, "keystroke to re-rendered list: median %6.1f ms, max %6.1f ms (%zu keystrokes)\n",
                 median(keystrokeMs), *std::max_element(keystrokeMs.begin(), keystrokeMs.end()), keystrokeMs.size());
    std::fprintf(stderr, "  of which keystroke to the run's end in the window: median %6.1f ms\n", median(runDoneMs));
    std::fprintf(stderr, "search run alone (same texts):  median %6.1f ms; ratio keystroke / search %.2f\n",
                 median(bareMs), median(keystrokeMs) / median(bareMs));
    std::fprintf(stderr,
                 "longest UI-thread stall while typing: wall %.1f ms, own CPU %.1f ms; against the frame budget %.2f\n",
                 typingStall.wallMs, typingStall.cpuMs, typingStall.wallMs / kFrameBudgetMs);

    // The details screen of the first area, its chart showing every day.
    navigate(*window, "openDetails",
             controller->areas()->data(controller->areas()->index(0), tessaly::ui::AreaListModel::AreaIdRole));
    tessaly::ui::SeriesChart *chart = nullptr;
    require(waitFor([&] {
                chart = window->findChild<tessaly::ui::SeriesChart *>(QStringLiteral("seriesChart"));
                return chart && chart->count() > 0 && chart->isVisible();
            }),
            "the details chart");
    chart->setWindowDays(0);
    struct ChartDraw {
        int days = 0;
        std::vector<double> stallMs, cpuMs;
    };
    std::vector<ChartDraw> draws, heatDraws;
    const auto history = [](int count, int shift) {
        std::vector<tessaly::series::DateCaseValue> out;
        const QDate first(2020, 3, 1);
        for (int i = 0; i < count; ++i) {
            const int cases = 50 + (i * 37 + shift) % 400;
            out.push_back({cases, 7 * cases, cases * 3.5, first.addDays(i).toString(Qt::ISODate).toStdString()});
        }
        return out;
    };
    for (int count : {chart->count(), 1400}) {
        ChartDraw draw{count, {}, {}};
        for (int round = 0; round < 20; ++round) {
            // A different series each time, made beforehand: only the hand-over and the drawing count.
            const tessaly::ui::ChartSeries series(history(count, round));
            const int before = frames;
            monitor.start();
            chart->setSeries(series);
            require(waitFor([&] { return frames > before; }), "a chart frame");
            const Stall stall = monitor.stop();
            draw.stallMs.push_back(stall.wallMs);
            draw.cpuMs.push_back(stall.cpuMs);
        }
        draws.push_back(std::move(draw));
    }

    // The same screen's heat map, every week shown.
    QQuickItem *tabs = nullptr;
    require(waitFor([&] {
                tabs = window->findChild<QQuickItem *>(QStringLiteral("chartTabs"));
                return tabs != nullptr;
            }),
            "the details chart tabs");
    tabs->setProperty("currentIndex", 1);
    tessaly::ui::AgeHeatMapChart *heatMap = nullptr;
    require(waitFor([&] {
                heatMap = window->findChild<tessaly::ui::AgeHeatMapChart *>(QStringLiteral("ageHeatMap"));
                return heatMap && heatMap->count() > 0 && heatMap->isVisible();
            }),
            "the details heat map");
    heatMap->setWindowWeeks(0);
    const auto weeksOfHistory = [](int count, int shift) {
        tessaly::series::AgeHeatMap map;
        map.ages = tessaly::ages::ageBands();
        const QDate newest(2023, 12, 31);
        for (int w = 0; w < count; ++w) {
            tessaly::series::AgeWeek week;
            week.weekEnding = newest.addDays(-7 * w).toString(Qt::ISODate).toStdString();
            week.firstDate = newest.addDays(-7 * w - 6).toString(Qt::ISODate).toStdString();
            for (std::size_t band = 0; band < map.ages.size(); ++band) {
                const int cases = (w * 37 + int(band) * 11 + shift) % 400;
                // Every seventh band without a population, drawn hatched.
                week.cells.push_back({cases, band % 7 == 3 ? std::nullopt : std::optional(cases * 2.5)});
            }
            map.weeks.push_back(std::move(week));
        }
        return map;
    };
    for (int count : {heatMap->count(), 520}) {
        ChartDraw draw{count, {}, {}};
        for (int round = 0; round < 20; ++round) {
            const tessaly::ui::HeatMapValue value(weeksOfHistory(count, round));
            const int before = frames;
            monitor.start();
            heatMap->setHeatMap(value);
            require(waitFor([&] { return frames > before; }), "a heat map frame");
            const Stall stall = monitor.stop();
            draw.stallMs.push_back(stall.wallMs);
            draw.cpuMs.push_back(stall.cpuMs);
        }
        heatDraws.push_back(std::move(draw));
    }

    // The compare screen of five areas, its chart showing every day of each.
    const QPointer<tessaly::ui::SeriesChart> detailsChart(chart);
    navigate(*window, "showList");
    // The navigator opens a page only from a settled stack: wait for the move back to end, not
    // only for the details to be hidden, or the comparison below is never opened.
    auto *stack = window->findChild<QQuickItem *>(QStringLiteral("stack"));
    require(stack != nullptr, "the page stack");
    require(waitFor([&] {
                return (!detailsChart || !detailsChart->isVisible()) && stack->property("depth").toInt() == 1 &&
                       !stack->property("busy").toBool();
            }),
            "the list again");
    for (int row = 0; row < 5; ++row)
        controller->checked()->toggle(controller->areas()->codeAt(row));
    navigate(*window, "openComparison", controller->checked()->codes());
    tessaly::ui::CompareChart *compareChart = nullptr;
    require(waitFor([&] {
                compareChart = window->findChild<tessaly::ui::CompareChart *>(QStringLiteral("compareChart"));
                return compareChart && compareChart->count() > 0 && compareChart->isVisible();
            }),
            "the compare chart");
    compareChart->setWindowDays(0);
    const auto comparison = [](int count, int shift) {
        tessaly::ui::CompareData data;
        const QDate first(2020, 3, 1);
        for (int i = 0; i < count; ++i) {
            tessaly::series::DateCaseValue day;
            day.date = first.addDays(i).toString(Qt::ISODate).toStdString();
            data.axis.push_back(std::move(day));
        }
        for (int area = 0; area < 5; ++area) {
            tessaly::ui::CompareLine line;
            line.areaCode = "E" + std::to_string(area);
            line.hasRates = true;
            for (int i = 0; i < count; ++i)
                line.rates.push_back(50.0 + (i * 37 + shift + area * 91) % 400 * 3.5);
            data.lines.push_back(std::move(line));
        }
        return data;
    };
    std::vector<ChartDraw> compareDraws;
    for (int count : {compareChart->count(), 1400}) {
        ChartDraw draw{count, {}, {}};
        for (int round = 0; round < 20; ++round) {
            const tessaly::ui::CompareSeries series(comparison(count, round));
            const int before = frames;
            monitor.start();
            compareChart->setSeries(series);
            require(waitFor([&] { return frames > before; }), "a compare chart frame");
            const Stall stall = monitor.stop();
            draw.stallMs.push_back(stall.wallMs);
            draw.cpuMs.push_back(stall.cpuMs);
        }
        compareDraws.push_back(std::move(draw));
    }

    for (const ChartDraw &draw : draws) {
        const double worst = *std::max_element(draw.stallMs.begin(), draw.stallMs.end());
        const double worstCpu = *std::max_element(draw.cpuMs.begin(), draw.cpuMs.end());
        std::fprintf(stderr,
                     "chart of %4d days, all shown: UI-thread stall median %.1f ms, max %.1f ms, own CPU median "
                     "%.1f ms, max %.1f ms; against the 60 Hz frame of %.1f ms: median %.2f, own CPU max %.2f\n",
                     draw.days, median(draw.stallMs), worst, median(draw.cpuMs), worstCpu, kFrameBudgetMs,
                     median(draw.stallMs) / kFrameBudgetMs, worstCpu / kFrameBudgetMs);
    }
    for (const ChartDraw &draw : heatDraws) {
        const double worst = *std::max_element(draw.stallMs.begin(), draw.stallMs.end());
        const double worstCpu = *std::max_element(draw.cpuMs.begin(), draw.cpuMs.end());
        std::fprintf(stderr,
                     "heat map of %3d weeks x 19 bands, all shown: UI-thread stall median %.1f ms, max %.1f ms, own "
                     "CPU median %.1f ms, max %.1f ms; against the 60 Hz frame of %.1f ms: median %.2f, own CPU max "
                     "%.2f\n",
                     draw.days, median(draw.stallMs), worst, median(draw.cpuMs), worstCpu, kFrameBudgetMs,
                     median(draw.stallMs) / kFrameBudgetMs, worstCpu / kFrameBudgetMs);
    }
    for (const ChartDraw &draw : compareDraws) {
        const double worst = *std::max_element(draw.stallMs.begin(), draw.stallMs.end());
        const double worstCpu = *std::max_element(draw.cpuMs.begin(), draw.cpuMs.end());
        std::fprintf(stderr,
                     "compare chart of 5 areas x %4d days, all shown: UI-thread stall median %.1f ms, max %.1f ms, "
                     "own CPU median %.1f ms, max %.1f ms; against the 60 Hz frame of %.1f ms: median %.2f, own CPU "
                     "max %.2f\n",
                     draw.days, median(draw.stallMs), worst, median(draw.cpuMs), worstCpu, kFrameBudgetMs,
                     median(draw.stallMs) / kFrameBudgetMs, worstCpu / kFrameBudgetMs);
    }
    return EXIT_SUCCESS;
}
