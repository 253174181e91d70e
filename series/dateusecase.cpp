// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "dateusecase.h"

#include "series/seriesread.h"
#include "store/databaseworker.h"

#include <utility>

namespace tessaly::series {

// Keeps the case series and cases-since figures of the selected areas and bands up to date. Each
// setter passes through updateFetch(), which stores a query once both lists are filled and calls
// refetch(); commits of case rows repeat that stored query. The worker reads the rows and builds
// both results, and publish() takes them over on the UI thread if the request is still the newest.
DateUseCase::DateUseCase(store::DatabaseWorker &worker, QObject *parent)
    : QObject(parent), m_worker(worker), m_channel(std::make_shared<store::RequestChannel>(this))
{
    // Sent on the importer's thread at each commit of case rows; it reaches this object queued.
    connect(&worker, &store::DatabaseWorker::casesCommitted, this, &DateUseCase::refetch);
}

DateUseCase::~DateUseCase()
{
    // Jobs still queued share the channel and call back through a bare pointer, so it is closed
    // before the members go.
    m_channel->close();
    m_worker.dispose(std::move(m_dateSeries.cases));
}

void DateUseCase::setAreas(std::vector<stats::Area> areas)
{
    m_areas = std::move(areas);
    // Sent before the new read is asked for, so listeners see the new areas beside the old series.
    Q_EMIT areasChanged();
    updateFetch();
}

void DateUseCase::setAges(std::vector<std::string> ages)
{
    m_ages = std::move(ages);
    Q_EMIT agesChanged();
    updateFetch();
}

std::optional<std::int64_t> DateUseCase::selectedPopulation() const
{
    // The qualifier is needed: without it the name would find this member, not the free function.
    return series::selectedPopulation(m_areas, m_ages);
}

void DateUseCase::updateFetch()
{
    if (!m_areas.empty() && !m_ages.empty()) {
        Query query;
        query.areaCodes.reserve(m_areas.size());
        for (const auto &area : m_areas)
            query.areaCodes.push_back(area.id);
        query.ages = m_ages;
        m_query = std::move(query);
        refetch();
        return;
    }

    // The query stays as it was: later commits still bring the cases-since figures back.
    if (!m_dateSeries.cases.empty()) {
        // No new request is drawn here, so a read under way stays current; publish() then drops
        // its series but takes its cases-since figures.
        m_worker.dispose(std::exchange(m_dateSeries.cases, {}));
        Q_EMIT dateSeriesChanged();
    }
    if (m_casesSince) {
        m_casesSince.reset();
        Q_EMIT casesSinceChanged();
    }
}

void DateUseCase::refetch()
{
    if (!m_query)
        return;
    const store::RequestChannel::Request request = m_channel->next();
    // The query is copied and the population worked out here on the UI thread, so the job touches
    // no member of this object. An absent population becomes 0, which gives neither rates nor
    // shares.
    m_worker.post([channel = m_channel, id = request.id, owner = this, query = *m_query,
                   population = selectedPopulation().value_or(0)](store::Context &context) {
        if (!channel->isCurrent(id))
            return;
        try {
            const auto records = fetchSeriesRecords(context, query.areaCodes, query.ages);
            // Asked again after the fetch, so that a request superseded meanwhile skips building
            // the series.
            if (!channel->isCurrent(id))
                return;
            auto values = makeDateCaseValues(records, population);
            const CasesSince since = makeCasesSince(values, population);
            // The callback is mutable because the values are moved out of it into publish().
            channel->deliver(id, [owner, id, values = std::move(values), since]() mutable {
                owner->publish(id, std::move(values), since);
            });
        } catch (const std::exception &error) {
            channel->deliver(
                id, [owner, id, description = QString::fromUtf8(error.what())] { owner->failFetch(id, description); });
        }
    });
}

void DateUseCase::publish(std::uint64_t request, std::vector<DateCaseValue> values, CasesSince casesSince)
{
    if (!m_channel->isCurrent(request)) {
        m_worker.dispose(std::move(values));
        return;
    }
    // Counts each current result, even one that changes nothing; superseded ones are not counted.
    ++m_recomputeCount;
    // A selection emptied since the request keeps its empty series.
    if (!m_areas.empty() && !m_ages.empty() && m_dateSeries.cases != values) {
        m_worker.dispose(std::exchange(m_dateSeries.cases, std::move(values)));
        Q_EMIT dateSeriesChanged();
    } else {
        m_worker.dispose(std::move(values));
    }
    // Compared apart from the series, so each signal tells of its own change only.
    if (m_casesSince != casesSince) {
        m_casesSince = casesSince;
        Q_EMIT casesSinceChanged();
    }
    Q_EMIT seriesUpdated();
}

void DateUseCase::failFetch(std::uint64_t request, const QString &description)
{
    if (m_channel->isCurrent(request))
        Q_EMIT fetchFailed(description);
}

} // namespace tessaly::series
