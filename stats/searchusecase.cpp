// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "stats/searchusecase.h"

#include "stats/arearates.h"
#include "stats/search.h"
#include "stats/weeklyrates.h"
#include "store/connection.h"
#include "store/databaseworker.h"
#include "store/logging.h"
#include "store/mainthread.h"

#include <QMetaObject>

#include <algorithm>
#include <functional>
#include <utility>

namespace tessaly::stats {

// One computation of the rates, on the database worker: the areas (handed over at once when the
// list has no rates of the selected ages to show meanwhile), then every area's rates. Each result
// goes to the UI thread only while the computation is the newest one.
struct SearchRun {
    static void run(store::Context &context, const std::shared_ptr<store::RequestChannel> &channel,
                    store::RequestChannel::Request request, SearchUseCase *owner, const std::vector<std::string> &ages,
                    bool showNames)
    {
        const std::uint64_t computation = request.id;
        if (!channel->isCurrent(computation))
            return;
        std::function<void(const std::vector<Area> &)> namesRead;
        if (showNames && !ages.empty())
            namesRead = [&](const std::vector<Area> &areas) {
                channel->deliver(computation, [owner, computation, areas] { owner->publishNames(computation, areas); });
            };
        auto rates = computeAreaRates(context, ages, request.stop, namesRead);
        if (!rates || !channel->isCurrent(computation))
            return;
        channel->deliver(computation,
                         [owner, computation, rates = std::make_shared<const AreaRates>(std::move(*rates))]() mutable {
                             owner->acceptRates(computation, std::move(rates));
                         });
    }

    static void reportFailure(store::RequestChannel &channel, std::uint64_t computation, SearchUseCase *owner,
                              const std::string &description)
    {
        if (!channel.isCurrent(computation))
            return;
        qCWarning(lcStats) << "The area search failed:" << description.c_str();
        channel.deliver(computation,
                        [owner, computation, description] { owner->failComputation(computation, description); });
    }
};

SearchUseCase::SearchUseCase(store::DatabaseWorker &worker, QObject *parent)
    : QObject(parent), m_worker(worker), m_channel(std::make_shared<store::RequestChannel>(this)),
      m_inFlight(std::make_shared<std::atomic<std::size_t>>(0)), m_follower([this] { updateResults(); })
{
    connect(&m_follower, &StoreFollower::stateChanged, this, &SearchUseCase::refreshingChanged);
    updateResults();
    // Commits reach this object queued, in commit order, before the reset that follows them.
    connect(&worker, &store::DatabaseWorker::casesCommitted, this, &SearchUseCase::storeChanged);
    connect(&worker, &store::DatabaseWorker::namesCommitted, this, &SearchUseCase::storeChanged);
    // Sent on the importer's thread once per page.
    connect(&worker, &store::DatabaseWorker::storeReset, this, [this] {
        storeChanged();
        storeRefreshNeeded();
    });
    // The population file is read at start-up alongside the first case import; when it is stored
    // after that import's last page, the rates listed so far were computed without it.
    connect(&worker, &store::DatabaseWorker::populationsCommitted, this, [this] {
        storeChanged();
        storeRefreshNeeded();
    });
}

SearchUseCase::~SearchUseCase()
{
    m_channel->close();
    // The last lists go away on the worker, like every list this object replaces.
    m_worker.dispose(std::move(m_areas));
    m_worker.dispose(std::move(m_rates));
}

void SearchUseCase::setSearchString(std::string text)
{
    const bool changed = text != m_searchString;
    m_searchString = std::move(text);
    if (changed)
        Q_EMIT searchStringChanged();
    // Also an unchanged text re-runs: the list screen refreshes its results this way.
    ++m_generation;
    const bool ratesFitAges = m_rates && m_rates->ages == m_ages;
    if (ratesFitAges && (m_ratesVersion == m_storeVersion || m_storeBusy)) {
        postTo(this, [this, generation = m_generation] {
            if (generation != m_generation)
                return;
            publishFiltered();
            Q_EMIT runFinished();
        });
        return;
    }
    // The computation under way is of the current ages and store: it publishes with this text.
    if (m_computation != 0 && m_computationAges == m_ages && m_computationVersion == m_storeVersion)
        return;
    startComputation();
}

void SearchUseCase::setAges(std::vector<std::string> ages)
{
    if (ages == m_ages)
        return;
    m_ages = std::move(ages);
    Q_EMIT agesChanged();
    updateResults();
}

void SearchUseCase::setStoreBusy(bool busy)
{
    if (busy == m_storeBusy)
        return;
    m_storeBusy = busy;
    if (busy) {
        m_follower.setBusy(true);
        return;
    }
    // The store is settled: whatever changed meanwhile is computed now.
    const bool pending = m_follower.isPending();
    m_follower.dropPending();
    m_follower.setBusy(false);
    const bool computing = m_computation != 0 && m_computationVersion == m_storeVersion;
    if ((pending || m_ratesVersion != m_storeVersion) && !computing)
        updateResults();
}

QStringList SearchUseCase::agesList() const
{
    QStringList list;
    for (const auto &age : m_ages)
        list << QString::fromStdString(age);
    return list;
}

void SearchUseCase::setAgesList(const QStringList &ages)
{
    std::vector<std::string> list;
    for (const auto &age : ages)
        list.push_back(age.toStdString());
    setAges(std::move(list));
}

void SearchUseCase::updateResults()
{
    ++m_generation;
    startComputation();
}

void SearchUseCase::storeChanged()
{
    ++m_storeVersion;
}

void SearchUseCase::storeRefreshNeeded()
{
    if (!m_storeBusy) {
        updateResults();
        return;
    }
    // One computation at a time while the store is busy; the one running picks this up when done.
    m_follower.changed();
}

void SearchUseCase::startComputation()
{
    const store::RequestChannel::Request request = m_channel->next();
    m_computation = request.id;
    ++m_computations;
    m_computationAges = m_ages;
    m_computationVersion = m_storeVersion;
    m_follower.runStarted();

    // With no rates of these ages to show meanwhile, the list first loses its rates, then shows
    // the areas as soon as they are read. Otherwise it keeps its figures until the new ones come.
    const bool showNames = !m_rates || m_rates->ages != m_ages;
    if (showNames)
        postTo(this, [this, computation = request.id] { publishClearedValues(computation); });
    ++*m_inFlight;
    m_worker.post([channel = m_channel, inFlight = m_inFlight, request, owner = this, ages = m_ages,
                   showNames](store::Context &context) {
        try {
            SearchRun::run(context, channel, request, owner, ages, showNames);
        } catch (const std::exception &error) {
            SearchRun::reportFailure(*channel, request.id, owner, error.what());
        } catch (...) {
            // Nothing a run meets may end the program.
            SearchRun::reportFailure(*channel, request.id, owner, "unknown error");
        }
        --*inFlight;
    });
}

void SearchUseCase::replaceAreas(std::vector<Area> areas)
{
    // Freeing a few hundred areas costs the UI thread more than handing them to the worker.
    m_worker.dispose(std::exchange(m_areas, std::move(areas)));
}

void SearchUseCase::publishClearedValues(std::uint64_t computation)
{
    if (computation != m_computation)
        return;
    for (auto &area : m_areas) {
        area.lastWeekCaseRate.reset();
        area.lastWeekCaseGrowth.reset();
        area.rateTrend.clear();
    }
    Q_EMIT areasChanged();
    m_growthStats.reset();
    Q_EMIT growthStatsChanged();
    m_lastDate.reset();
    Q_EMIT lastDateChanged();
}

void SearchUseCase::publishNames(std::uint64_t computation, const std::vector<Area> &areas)
{
    if (computation != m_computation)
        return;
    const std::u32string needle = store::foldCase(m_searchString);
    std::vector<Area> listed;
    for (const auto &area : areas)
        if (needle.empty() || store::foldCase(area.name).find(needle) != std::u32string::npos ||
            store::foldCase(area.id).find(needle) != std::u32string::npos)
            listed.push_back(area);
    publishAreas(std::move(listed));
}

void SearchUseCase::acceptRates(std::uint64_t computation, std::shared_ptr<const AreaRates> rates)
{
    if (computation != m_computation)
        return;
    m_computation = 0;
    m_worker.dispose(std::exchange(m_rates, std::move(rates)));
    m_ratesVersion = m_computationVersion;
    Q_EMIT ratesChanged();
    publishFiltered();
    Q_EMIT runFinished();
    m_follower.runFinished();
}

void SearchUseCase::failComputation(std::uint64_t computation, const std::string &description)
{
    if (computation != m_computation)
        return;
    m_computation = 0;
    // Show the last good figures again rather than the half-cleared ones of this run.
    publishFiltered();
    Q_EMIT runFailed(QString::fromStdString(description));
    m_follower.runFinished();
}

void SearchUseCase::publishFiltered()
{
    RatedAreas listed = m_rates ? filterAreaRates(*m_rates, m_searchString) : RatedAreas{};
    std::optional<DistributionStats> stats;
    if (m_rates && !m_rates->ages.empty())
        stats = DistributionStats::compute(growthValues(listed.areas), growthBucketBoundaries);
    publishAreas(std::move(listed.areas));
    publishStats(std::move(stats), std::move(listed.lastDate));
}

void SearchUseCase::publishAreas(std::vector<Area> areas)
{
    replaceAreas(std::move(areas));
    Q_EMIT areasChanged();
}

void SearchUseCase::publishStats(std::optional<DistributionStats> stats, std::optional<std::string> lastDate)
{
    m_growthStats = std::move(stats);
    Q_EMIT growthStatsChanged();
    m_lastDate = std::move(lastDate);
    Q_EMIT lastDateChanged();
}

} // namespace tessaly::stats
