// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "series/ageheatmapusecase.h"

#include "ages/ageoptions.h"
#include "store/databaseworker.h"

#include <utility>

namespace tessaly::series {

// Keeps the age heat map of one area and renews it when the area is set or case rows are
// committed. Both lead to refetch(), which numbers a request and posts a job; the job builds the
// map on the worker and hands it back through the channel to publish() or failFetch(). Those two
// check the number again, since a newer request may have been made in the meantime.
AgeHeatMapUseCase::AgeHeatMapUseCase(store::DatabaseWorker &worker, QObject *parent)
    : QObject(parent), m_worker(worker), m_channel(std::make_shared<store::RequestChannel>(this))
{
    // The bands are there before the first read, so an empty map still lists its rows.
    m_heatMap.ages = ages::ageBands();
    // Sent on the importer's thread at each commit of case rows; it reaches this object queued.
    connect(&worker, &store::DatabaseWorker::casesCommitted, this, &AgeHeatMapUseCase::refetch);
}

AgeHeatMapUseCase::~AgeHeatMapUseCase()
{
    // Closed before the members go: posted jobs share the channel and may outlive this object, and
    // their callbacks hold it as a bare pointer.
    m_channel->close();
    m_worker.dispose(std::move(m_heatMap));
}

void AgeHeatMapUseCase::setAreaCode(std::string areaCode)
{
    if (m_areaCode != areaCode) {
        m_areaCode = std::move(areaCode);
        Q_EMIT areaCodeChanged();
    }
    if (m_areaCode.empty()) {
        // A read still on its way publishes nothing now.
        m_channel->next();
        if (!m_heatMap.weeks.empty()) {
            // Only the weeks go; the bands stay, and the exchange leaves a properly empty list
            // behind.
            m_worker.dispose(std::exchange(m_heatMap.weeks, {}));
            Q_EMIT heatMapChanged();
        }
        return;
    }
    refetch();
}

void AgeHeatMapUseCase::refetch()
{
    if (m_areaCode.empty())
        return;
    const store::RequestChannel::Request request = m_channel->next();
    // The code is copied into the job, so the worker never reads m_areaCode.
    m_worker.post([channel = m_channel, request, owner = this, code = m_areaCode](store::Context &context) {
        if (request.stop.stop_requested())
            return;
        try {
            AgeHeatMap map = readAgeHeatMap(context, code, ages::ageBands());
            channel->deliver(request.id, [owner, id = request.id, map = std::move(map)]() mutable {
                owner->publish(id, std::move(map));
            });
        } catch (const std::exception &error) {
            channel->deliver(request.id, [owner, id = request.id, description = QString::fromUtf8(error.what())] {
                owner->failFetch(id, description);
            });
        }
    });
}

void AgeHeatMapUseCase::publish(std::uint64_t request, AgeHeatMap map)
{
    if (!m_channel->isCurrent(request)) {
        m_worker.dispose(std::move(map));
        return;
    }
    // An equal map raises no heatMapChanged(), so a commit that left this area's figures alone
    // does not disturb its views.
    if (m_heatMap != map) {
        m_worker.dispose(std::exchange(m_heatMap, std::move(map)));
        Q_EMIT heatMapChanged();
    } else {
        m_worker.dispose(std::move(map));
    }
    Q_EMIT heatMapUpdated();
}

void AgeHeatMapUseCase::failFetch(std::uint64_t request, const QString &description)
{
    if (m_channel->isCurrent(request))
        Q_EMIT fetchFailed(description);
}

} // namespace tessaly::series
