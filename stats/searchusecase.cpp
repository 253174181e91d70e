// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "stats/searchusecase.h"

#include "stats/search.h"
#include "stats/weeklyrates.h"
#include "store/databaseworker.h"
#include "store/logging.h"
#include "store/mainthread.h"

#include <QMetaObject>

#include <utility>

namespace tessaly::stats {

// What a run leaves published when it completes; restored when a later run fails.
struct PublishedValues {
    std::vector<Area> areas;
    std::optional<DistributionStats> growthStats;
    std::optional<std::string> lastDate;
};

// One run of the search, on the database worker: the areas, then (for selected ages) their rates
// and the statistics. Each result goes to the UI thread only while the run is the newest one.
struct SearchRun {
    static void run(store::Context &context, const std::shared_ptr<store::RequestChannel> &channel,
                    store::RequestChannel::Request request, SearchUseCase *owner, const std::string &searchText,
                    const std::vector<std::string> &ages)
    {
        const std::uint64_t generation = request.id;
        if (!channel->isCurrent(generation))
            return;
        // The whole run reads one state of the store, so a commit landing meanwhile cannot give it
        // the names of one state and the rows of another.
        const store::Context::ReadTransaction snapshot(context);
        auto areas = fetchAreas(context, searchText);
        if (!channel->isCurrent(generation))
            return;

        if (ages.empty()) {
            PublishedValues final{areas, std::nullopt, std::nullopt};
            channel->deliver(generation,
                             [owner, generation, areas = std::move(areas), final = std::move(final)]() mutable {
                                 owner->publishAreas(generation, std::move(areas));
                                 owner->finishRun(generation, std::move(final));
                             });
            return;
        }

        channel->deliver(generation,
                         [owner, generation, areas]() mutable { owner->publishAreas(generation, std::move(areas)); });
        auto rated = computeRates(context, std::move(areas), ages, request.stop);
        if (!rated || !channel->isCurrent(generation))
            return;

        auto stats = DistributionStats::compute(growthValues(rated->areas), growthBucketBoundaries);
        PublishedValues final{rated->areas, stats, rated->lastDate};
        channel->deliver(generation, [owner, generation, rated = std::move(*rated), stats = std::move(stats),
                                      final = std::move(final)]() mutable {
            owner->publishAreas(generation, std::move(rated.areas));
            owner->publishStats(generation, std::move(stats), std::move(rated.lastDate));
            owner->finishRun(generation, std::move(final));
        });
    }

    static void reportFailure(store::RequestChannel &channel, std::uint64_t generation, SearchUseCase *owner,
                              const std::string &description)
    {
        if (!channel.isCurrent(generation))
            return;
        qCWarning(lcStats) << "The area search failed:" << description.c_str();
        channel.deliver(generation, [owner, generation, description] { owner->failRun(generation, description); });
    }
};

SearchUseCase::SearchUseCase(store::DatabaseWorker &worker, QObject *parent)
    : QObject(parent), m_worker(worker), m_channel(std::make_shared<store::RequestChannel>(this)),
      m_inFlight(std::make_shared<std::atomic<std::size_t>>(0)), m_lastGood(std::make_unique<PublishedValues>())
{
    updateResults();
    // Sent on the importer's thread once per page; it reaches this object queued.
    connect(&worker, &store::DatabaseWorker::storeReset, this, &SearchUseCase::updateResults);
    // The population file is read at start-up alongside the first case import; when it is stored
    // after that import's last page, the rates listed so far were computed without it.
    connect(&worker, &store::DatabaseWorker::populationsCommitted, this, &SearchUseCase::updateResults);
}

SearchUseCase::~SearchUseCase()
{
    m_channel->close();
    // The last lists go away on the worker, like every list this object replaces.
    m_worker.dispose(std::move(m_areas));
    m_worker.dispose(std::move(m_lastGood->areas));
}

void SearchUseCase::setSearchString(std::string text)
{
    const bool changed = text != m_searchString;
    m_searchString = std::move(text);
    if (changed)
        Q_EMIT searchStringChanged();
    // Also an unchanged text re-runs: the list screen refreshes its results this way.
    updateResults();
}

void SearchUseCase::setAges(std::vector<std::string> ages)
{
    if (ages == m_ages)
        return;
    m_ages = std::move(ages);
    Q_EMIT agesChanged();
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
    const store::RequestChannel::Request request = m_channel->next();
    m_generation = request.id;

    // The run's first steps: the current list without rates, then no statistics and no date.
    postTo(this, [this, generation = request.id] { publishClearedValues(generation); });
    ++*m_inFlight;
    m_worker.post([channel = m_channel, inFlight = m_inFlight, request, owner = this, text = m_searchString,
                   ages = m_ages](store::Context &context) {
        try {
            SearchRun::run(context, channel, request, owner, text, ages);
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

void SearchUseCase::publishClearedValues(std::uint64_t generation)
{
    if (generation != m_generation)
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

void SearchUseCase::publishAreas(std::uint64_t generation, std::vector<Area> areas)
{
    if (generation != m_generation)
        return;
    replaceAreas(std::move(areas));
    Q_EMIT areasChanged();
}

void SearchUseCase::publishStats(std::uint64_t generation, std::optional<DistributionStats> stats,
                                 std::optional<std::string> lastDate)
{
    if (generation != m_generation)
        return;
    m_growthStats = std::move(stats);
    Q_EMIT growthStatsChanged();
    m_lastDate = std::move(lastDate);
    Q_EMIT lastDateChanged();
}

void SearchUseCase::finishRun(std::uint64_t generation, PublishedValues values)
{
    if (generation != m_generation)
        return;
    m_worker.dispose(std::exchange(m_lastGood->areas, std::move(values.areas)));
    m_lastGood->growthStats = std::move(values.growthStats);
    m_lastGood->lastDate = std::move(values.lastDate);
    Q_EMIT runFinished();
}

void SearchUseCase::failRun(std::uint64_t generation, const std::string &description)
{
    if (generation != m_generation)
        return;
    // Show the last good run's figures again rather than the half-cleared ones of this run.
    PublishedValues restore = *m_lastGood;
    publishAreas(generation, std::move(restore.areas));
    publishStats(generation, std::move(restore.growthStats), std::move(restore.lastDate));
    Q_EMIT runFailed(QString::fromStdString(description));
}

} // namespace tessaly::stats
