// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "stats/storefollower.h"
#include "stats/weekhistory.h"

#include <QObject>

#include <memory>
#include <string>
#include <vector>

namespace tessaly::store {
class DatabaseWorker;
class RequestChannel;
} // namespace tessaly::store

namespace tessaly::stats {

// Keeps the week history of every area for the chosen age bands, read on the database worker,
// for the screens that move through the weeks (the map) and follow the store. A change of the
// bands reads at once; commits to the store are followed at most once a second, never with two
// reads queued, and while the store is busy at most a tenth of the time (see StoreFollower).
// Lives on the main thread; reads nothing until setAges() is first called.
class WeekHistoryService : public QObject {
    Q_OBJECT

public:
    explicit WeekHistoryService(store::DatabaseWorker &worker, QObject *parent = nullptr);
    ~WeekHistoryService() override;

    // Starts a read when the bands differ from the current ones (or on the first call).
    void setAges(std::vector<std::string> ages);
    const std::vector<std::string> &ages() const { return m_ages; }

    // The newest history read, for ages(); null before the first read ends. Shared: it stays
    // valid for whoever holds it after a newer one is published.
    std::shared_ptr<const WeekHistory> history() const { return m_history; }
    // True while a read is running or waiting for its turn.
    bool isReading() const { return m_reading || m_follower.isPending(); }

    // How long store commits are gathered into one read; tests shorten it.
    void setFollowInterval(int milliseconds) { m_follower.setInterval(std::chrono::milliseconds(milliseconds)); }
    // While an import runs, its commits are followed more sparingly; the end of the busy time
    // reads what changed at once.
    void setStoreBusy(bool busy) { m_follower.setBusy(busy); }

Q_SIGNALS:
    void historyChanged();
    void readingChanged();
    void readFailed(const QString &description);

private:
    void storeChanged();
    void read();
    void publish(std::uint64_t id, std::shared_ptr<const WeekHistory> history);
    void finishRead(std::uint64_t id);
    void tellReading();

    store::DatabaseWorker &m_worker;
    std::shared_ptr<store::RequestChannel> m_channel;
    std::vector<std::string> m_ages;
    bool m_started = false;
    bool m_reading = false;
    bool m_toldReading = false;
    StoreFollower m_follower;
    std::shared_ptr<const WeekHistory> m_history;
};

} // namespace tessaly::stats
