// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>

namespace tessaly::stats {

// Gathers the changes of the store that a costly reader follows into few runs of it: a run for
// changes starts at most once an interval (counted from the start of the run before) and never
// while one is running, so that no two are ever queued; changes meanwhile wait for the next one.
// While the store is busy (an import writes page after page) the runs are also spaced by ten times
// the last one's time, so the reader takes at most about a tenth of the database worker from the
// import; when the busy time ends, a change still waiting runs at once (or as soon as the run
// under way ends). Lives on the main thread. The owner calls `run` itself for reasons of its own
// (a new selection): it tells of every run with runStarted() and runFinished().
class StoreFollower : public QObject {
    Q_OBJECT

public:
    // `startRun` starts a run of the reader and returns; it must call runStarted().
    explicit StoreFollower(std::function<void()> startRun, QObject *parent = nullptr);

    // One second unless set.
    void setInterval(std::chrono::milliseconds interval) { m_interval = interval; }
    std::chrono::milliseconds interval() const { return m_interval; }

    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }

    // The store changed: a run follows when due.
    void changed();
    // A change waits for its run.
    bool isPending() const { return m_pending; }
    // Forgets the waiting change (a run started for another reason covers it).
    void dropPending();

    // The owner started a run; one started before and not finished is taken as superseded.
    void runStarted();
    // The run started last has ended (done, failed or superseded for good).
    void runFinished();
    bool isRunning() const { return m_running; }

    // The spacing in force now between the starts of two runs for changes.
    std::chrono::milliseconds spacing() const;

Q_SIGNALS:
    // isPending() or isRunning() changed.
    void stateChanged();

private:
    void startWhenDue();

    std::function<void()> m_startRun;
    std::chrono::milliseconds m_interval{1000};
    std::chrono::milliseconds m_lastRunTime{0};
    bool m_busy = false;
    bool m_pending = false;
    bool m_running = false;
    QElapsedTimer m_sinceRunStart;
    QTimer m_due;
};

} // namespace tessaly::stats
