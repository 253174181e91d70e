// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

// What the list screen publishes to its view while an update imports page after page: once it has
// shown complete results, every state it shows is complete (rates, count, sort order, date), never
// a list that has fallen back to its names alone.

#include "import/dataupdater.h"
#include "stats/searchusecase.h"
#include "stats/weekhistoryservice.h"
#include "store/container.h"
#include "store/storehandle.h"
#include "support/storesupport.h"
#include "support/testsupport.h"
#include "tools/sampleservice/sampleservice.h"
#include "ui/appservices.h"
#include "ui/arealistcontroller.h"
#include "ui/arealistmodel.h"
#include "ui/mapcontroller.h"

#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using namespace tessaly;
using test::waitFor;

namespace {

const bool englishLocale = [] {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    return true;
}();

// One state of the list as a frame would show it.
struct Shown {
    int rows = 0;
    int rowsWithoutRate = 0;
    QString count;
    QString title;
    QString england;
    bool sortedByRate = true; // the rows stand in the order of their rates, highest first
    bool busy = false;

    bool complete() const { return rows > 0 && rowsWithoutRate == 0 && count != "0" && !title.isEmpty(); }
    std::string describe() const
    {
        std::ostringstream out;
        out << rows << " rows, " << rowsWithoutRate << " without a rate, count " << count.toStdString() << ", title \""
            << title.toStdString() << "\", " << (sortedByRate ? "sorted by rate" : "NOT sorted by rate")
            << (busy ? ", busy" : "");
        return out.str();
    }
};

// Records the state of the list after every turn of the event loop in which the view heard of a
// change: the states a frame could show.
class ListRecorder : public QObject {
public:
    ListRecorder(ui::AppServices &services, ui::AreaListController &list, ui::EnglandWeek &england)
        : m_services(services), m_list(list), m_england(england)
    {
        ui::AreaListModel &model = *list.areas();
        const auto changed = [this] { schedule(); };
        connect(&model, &QAbstractItemModel::rowsInserted, this, changed);
        connect(&model, &QAbstractItemModel::rowsRemoved, this, changed);
        connect(&model, &QAbstractItemModel::rowsMoved, this, changed);
        connect(&model, &QAbstractItemModel::dataChanged, this, changed);
        connect(&model, &QAbstractItemModel::layoutChanged, this, changed);
        connect(&model, &QAbstractItemModel::modelReset, this, changed);
        connect(&list, &ui::AreaListController::titleChanged, this, changed);
        connect(&list, &ui::AreaListController::growthStatsChanged, this, changed);
        connect(&services, &ui::AppServices::listBusyChanged, this, changed);
        connect(&england, &ui::EnglandWeek::textChanged, this, changed);
        stats::SearchUseCase &search = *list.searchUseCase();
        const auto published = [this] { scheduleSearch(); };
        connect(&search, &stats::SearchUseCase::areasChanged, this, published);
        connect(&search, &stats::SearchUseCase::growthStatsChanged, this, published);
        connect(&search, &stats::SearchUseCase::lastDateChanged, this, published);
    }

    std::vector<Shown> states;
    // The states the search published, which the list shows when a run takes longer than it
    // waits for the run's end (on a slow machine); their rows stand in name order.
    std::vector<Shown> searchStates;

private:
    void schedule()
    {
        if (m_scheduled)
            return;
        m_scheduled = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_scheduled = false;
                states.push_back(current());
            },
            Qt::QueuedConnection);
    }

    void scheduleSearch()
    {
        if (m_searchScheduled)
            return;
        m_searchScheduled = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_searchScheduled = false;
                const stats::SearchUseCase &search = *m_list.searchUseCase();
                Shown shown;
                shown.rows = int(search.areas().size());
                for (const auto &area : search.areas())
                    shown.rowsWithoutRate += area.lastWeekCaseRate ? 0 : 1;
                shown.count = search.growthStats() ? QString::number(search.growthStats()->count) : "0";
                shown.title = search.lastDateText();
                searchStates.push_back(shown);
            },
            Qt::QueuedConnection);
    }

    Shown current() const
    {
        Shown shown;
        const auto &rows = m_list.areas()->rows();
        shown.rows = int(rows.size());
        double previous = std::numeric_limits<double>::infinity();
        for (const auto &area : rows) {
            if (!area.lastWeekCaseRate) {
                ++shown.rowsWithoutRate;
                continue;
            }
            if (*area.lastWeekCaseRate > previous)
                shown.sortedByRate = false;
            previous = *area.lastWeekCaseRate;
        }
        shown.count = m_list.growthStats().count;
        shown.title = m_list.title();
        shown.england = m_england.text();
        shown.busy = m_services.listBusy();
        return shown;
    }

    ui::AppServices &m_services;
    ui::AreaListController &m_list;
    ui::EnglandWeek &m_england;
    bool m_scheduled = false;
    bool m_searchScheduled = false;
};

class ListDuringAnUpdate : public ::testing::Test {
protected:
    void SetUp() override
    {
        sampleservice::ServiceOptions options;
        options.world.firstDate = "2021-05-01";
        options.world.areaCount = 40;
        options.pageSize = 200; // 96 days of 40 areas: 20 pages
        service = std::make_unique<sampleservice::SampleService>(options);
        service->start();
        container = store::Container::open(dir.file());
        importer::DataUpdater::Options updaterOptions;
        updaterOptions.settingsFile = settingsDir.filePath(QStringLiteral("settings.ini"));
        updaterOptions.log = &log;
        auto updater = std::make_unique<importer::DataUpdater>(store::StoreHandle(container), updaterOptions);
        updater->setCaseDataEndpoint(service->endpoint());
        services = std::make_unique<ui::AppServices>(store::StoreHandle(container), std::move(updater));
        // Follow the import as closely as the services allow, so that many states reach the view.
        services->search().setBusyRefreshInterval(std::chrono::milliseconds(0));
        services->weekHistory().setFollowInterval(0);
    }

    test::TempStoreDir dir;
    QTemporaryDir settingsDir;
    std::ostringstream log;
    std::unique_ptr<sampleservice::SampleService> service;
    std::shared_ptr<store::Container> container;
    std::unique_ptr<ui::AppServices> services;
    bool populationsStored = false;

    void startPopulationImport()
    {
        services->updater().startPopulationImport([this](std::exception_ptr error) {
            EXPECT_FALSE(error);
            populationsStored = true;
        });
    }
};

// The populations stored before the update, or alongside it as at a first start.
class EveryStart : public ListDuringAnUpdate, public ::testing::WithParamInterface<bool> {};

TEST_P(EveryStart, OnceCompleteTheListNeverFallsBackToAHalfState)
{
    const bool populationsFirst = GetParam();
    if (populationsFirst) {
        startPopulationImport();
        ASSERT_TRUE(waitFor([&] { return populationsStored; }, 60000));
    }
    ui::AreaListController list(*services);
    ui::EnglandWeek england;
    england.start(*services);
    ListRecorder recorder(*services, list, england);
    bool finished = false;
    QObject::connect(list.updateStatus(), &ui::UpdateStatus::finished, [&] { finished = true; });
    list.activate(); // shows the list and starts the first update
    if (!populationsFirst)
        startPopulationImport();
    ASSERT_TRUE(list.updateStatus()->isLoading());
    ASSERT_TRUE(waitFor([&] { return finished && populationsStored; }, 120000)) << "the update did not end";
    // The update ends with a computation over the whole store; the list is done once it is shown.
    ASSERT_TRUE(waitFor(
        [&] {
            return !services->listBusy() && !recorder.states.empty() && recorder.states.back().complete() &&
                   recorder.states.back().title == "2021-08-04" && !services->weekHistory().isReading();
        },
        60000));
    QCoreApplication::processEvents();

    for (const auto *states : {&recorder.states, &recorder.searchStates}) {
        SCOPED_TRACE(states == &recorder.states ? "shown by the list" : "published by the search");
        const auto firstComplete =
            std::find_if(states->begin(), states->end(), [](const Shown &shown) { return shown.complete(); });
        ASSERT_NE(firstComplete, states->end());
        int halfStates = 0;
        for (auto shown = firstComplete; shown != states->end(); ++shown) {
            if (!shown->complete() || !shown->sortedByRate) {
                ++halfStates;
                ADD_FAILURE() << "state " << (shown - states->begin()) << " of " << states->size() << ": "
                              << shown->describe();
            }
        }
        EXPECT_EQ(halfStates, 0) << "of " << states->size() << " states";
        EXPECT_GT(states->end() - firstComplete, 1) << "the import was followed by more than its end";
    }
    const auto firstComplete = std::find_if(recorder.states.begin(), recorder.states.end(),
                                            [](const Shown &shown) { return shown.complete(); });
    EXPECT_TRUE(std::any_of(firstComplete, recorder.states.end(), [](const Shown &shown) { return shown.busy; }))
        << "a run under the last results is shown as busy";
    // England's line names the week the list's title ends, whenever both are shown.
    for (auto shown = firstComplete; shown != recorder.states.end(); ++shown) {
        if (!shown->england.isEmpty()) {
            EXPECT_TRUE(shown->england.contains(QStringLiteral("to ") + shown->title))
                << "state " << (shown - recorder.states.begin()) << ": England \"" << shown->england.toStdString()
                << "\", list \"" << shown->title.toStdString() << "\"";
        }
    }

    // The list and England's line end on the same newest week.
    const Shown &last = recorder.states.back();
    EXPECT_EQ(last.rows, 40);
    EXPECT_TRUE(last.england.contains(QStringLiteral("to 2021-08-04"))) << last.england.toStdString();
}

INSTANTIATE_TEST_SUITE_P(ListDuringAnUpdate, EveryStart, ::testing::Bool(),
                         [](const auto &info) { return info.param ? "PopulationsFirst" : "PopulationsAlongside"; });

} // namespace
