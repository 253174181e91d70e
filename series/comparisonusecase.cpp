// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "series/comparisonusecase.h"

#include "store/databaseworker.h"

#include <utility>

namespace tessaly::series {

// Holds the chosen areas and bands and publishes either their comparison or the reason there is
// none. setQuery() answers bad codes on the spot and otherwise calls refetch(), as each commit of
// case rows does. The job works on copies of the choice and returns through the channel to
// publish() or failFetch(), where a result whose request is no longer the newest is dropped.
ComparisonUseCase::ComparisonUseCase(store::DatabaseWorker &worker, QObject *parent)
    : QObject(parent), m_worker(worker), m_channel(std::make_shared<store::RequestChannel>(this))
{
    // Sent on the importer's thread at each commit of case rows; it reaches this object queued.
    connect(&worker, &store::DatabaseWorker::casesCommitted, this, &ComparisonUseCase::refetch);
}

ComparisonUseCase::~ComparisonUseCase()
{
    // Closing comes first because jobs still queued share the channel and their callbacks point to
    // this object.
    m_channel->close();
    if (m_comparison)
        m_worker.dispose(std::move(*m_comparison));
}

void ComparisonUseCase::setQuery(std::vector<std::string> areaCodes, std::vector<std::string> ages)
{
    m_areaCodes = std::move(areaCodes);
    m_ages = std::move(ages);
    m_hasQuery = true;
    // The rejected codes are already stored, so areaCodes() shows them and refetch() keeps
    // declining until a new choice is made.
    if (auto error = checkComparedCodes(m_areaCodes)) {
        // A read still on its way publishes nothing now.
        const auto request = m_channel->next();
        // Called directly with the number just drawn, so it counts as current and the signals go
        // out before setQuery() returns.
        publish(request.id, *error);
        return;
    }
    refetch();
}

void ComparisonUseCase::refetch()
{
    // Commits call this too, whatever the state of the choice, so the codes are checked again
    // here.
    if (!m_hasQuery || checkComparedCodes(m_areaCodes))
        return;
    const store::RequestChannel::Request request = m_channel->next();
    m_worker.post(
        [channel = m_channel, request, owner = this, codes = m_areaCodes, ages = m_ages](store::Context &context) {
            if (request.stop.stop_requested())
                return;
            try {
                auto result = readComparison(context, codes, ages, request.stop);
                // An empty result means the stop was requested during the read, so there is
                // nothing to deliver.
                if (!result)
                    return;
                channel->deliver(request.id, [owner, id = request.id, result = std::move(*result)]() mutable {
                    owner->publish(id, std::move(result));
                });
            } catch (const std::exception &error) {
                channel->deliver(request.id, [owner, id = request.id, description = QString::fromUtf8(error.what())] {
                    owner->failFetch(id, description);
                });
            }
        });
}

void ComparisonUseCase::publish(std::uint64_t request, std::variant<Comparison, ComparisonError> result)
{
    if (!m_channel->isCurrent(request)) {
        m_worker.dispose(std::move(result));
        return;
    }
    std::optional<Comparison> comparison;
    std::optional<ComparisonError> error;
    // The result holds exactly one of the two, so one of these stays absent and clears its
    // published counterpart below.
    if (auto *found = std::get_if<Comparison>(&result))
        comparison = std::move(*found);
    else
        error = std::get<ComparisonError>(result);
    // Both are compared: going from one error to another leaves the comparison absent but is still
    // a change.
    if (comparison != m_comparison || error != m_error) {
        if (m_comparison)
            m_worker.dispose(std::move(*m_comparison));
        // The old value was moved out above but its optional still counts as filled; this
        // assignment replaces it, or empties it after an error.
        m_comparison = std::move(comparison);
        m_error = std::move(error);
        Q_EMIT comparisonChanged();
    } else if (comparison) {
        m_worker.dispose(std::move(*comparison));
    }
    Q_EMIT comparisonUpdated();
}

void ComparisonUseCase::failFetch(std::uint64_t request, const QString &description)
{
    if (m_channel->isCurrent(request))
        Q_EMIT fetchFailed(description);
}

} // namespace tessaly::series
