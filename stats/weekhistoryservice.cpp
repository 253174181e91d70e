// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "stats/weekhistoryservice.h"

#include "store/databaseworker.h"
#include "store/logging.h"

namespace tessaly::stats {

// Runs readWeekHistory() on the database worker and brings each result back through a request
// channel under the read's id. A read starts from setAges() or from the follower, whose callback
// is read(); finishRead() then tells the follower that the run is over. publish() and finishRead()
// ignore an id that is no longer current, so a superseded read neither replaces the history nor
// ends the newer read's reading state.
WeekHistoryService::WeekHistoryService(store::DatabaseWorker &worker, QObject *parent)
    : QObject(parent), m_worker(worker), m_channel(std::make_shared<store::RequestChannel>(this)),
      m_follower([this] { read(); })
{
    connect(&m_follower, &StoreFollower::stateChanged, this, &WeekHistoryService::tellReading);
    for (auto signal : {&store::DatabaseWorker::casesCommitted, &store::DatabaseWorker::populationsCommitted,
                        &store::DatabaseWorker::namesCommitted, &store::DatabaseWorker::storeReset})
        connect(&worker, signal, this, &WeekHistoryService::storeChanged);
}

WeekHistoryService::~WeekHistoryService()
{
    m_channel->close();
}

void WeekHistoryService::setAges(std::vector<std::string> ages)
{
    // The first call has to read even for an empty list, which equals the initial m_ages.
    if (m_started && ages == m_ages)
        return;
    m_started = true;
    m_ages = std::move(ages);
    m_follower.dropPending();
    read();
}

void WeekHistoryService::storeChanged()
{
    if (m_started)
        m_follower.changed();
}

void WeekHistoryService::read()
{
    const auto request = m_channel->next();
    m_reading = true;
    m_follower.runStarted();
    // The work gets its own copy of the bands, as setAges() may replace m_ages meanwhile; `owner`
    // is used only inside delivered callbacks.
    m_worker.post([channel = m_channel, request, ages = m_ages, owner = this](store::Context &context) {
        std::shared_ptr<const WeekHistory> history;
        try {
            if (auto read = readWeekHistory(context, ages, request.stop))
                history = std::make_shared<const WeekHistory>(std::move(*read));
        } catch (const std::exception &error) {
            const QString description = QString::fromUtf8(error.what());
            qCWarning(lcStats) << "Reading the week history failed:" << error.what();
            // The previous history stays in place after a failure.
            channel->deliver(request.id, [owner, id = request.id, description] {
                Q_EMIT owner->readFailed(description);
                owner->finishRead(id);
            });
            return;
        }
        // A stopped read brings a null history: nothing is published, but the read is still
        // finished.
        channel->deliver(request.id, [owner, id = request.id, history = std::move(history)]() mutable {
            if (history)
                owner->publish(id, std::move(history));
            owner->finishRead(id);
        });
    });
    tellReading();
}

void WeekHistoryService::publish(std::uint64_t id, std::shared_ptr<const WeekHistory> history)
{
    if (!m_channel->isCurrent(id))
        return;
    m_history = std::move(history);
    Q_EMIT historyChanged();
}

void WeekHistoryService::finishRead(std::uint64_t id)
{
    // Checked again after publish(), because a listener of historyChanged() may have called
    // setAges() and started a newer read.
    if (!m_channel->isCurrent(id))
        return;
    m_reading = false;
    // Commits that came during the read start the next one when it is due.
    m_follower.runFinished();
    tellReading();
}

void WeekHistoryService::tellReading()
{
    if (isReading() != m_toldReading) {
        // Stored before the signal, so a listener that leads back here does not cause a repeat.
        m_toldReading = isReading();
        Q_EMIT readingChanged();
    }
}

} // namespace tessaly::stats
