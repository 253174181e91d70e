// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "stats/storefollower.h"

#include <algorithm>
#include <utility>

namespace tessaly::stats {

StoreFollower::StoreFollower(std::function<void()> startRun, QObject *parent)
    : QObject(parent), m_startRun(std::move(startRun))
{
    // Each wait is armed afresh by startWhenDue(), so the timer must not repeat by itself.
    m_due.setSingleShot(true);
    connect(&m_due, &QTimer::timeout, this, &StoreFollower::startWhenDue);
}

void StoreFollower::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    // The store is settled: what changed meanwhile is read now, or right after the run under way.
    if (!busy && m_pending && !m_running) {
        m_due.stop();
        // Cleared before the run starts, so that the stateChanged() sent by runStarted() already
        // shows no waiting change.
        m_pending = false;
        m_startRun();
    }
}

void StoreFollower::changed()
{
    const bool was = m_pending;
    m_pending = true;
    if (!was)
        Q_EMIT stateChanged();
    startWhenDue();
}

void StoreFollower::dropPending()
{
    m_due.stop();
    if (std::exchange(m_pending, false))
        Q_EMIT stateChanged();
}

void StoreFollower::runStarted()
{
    m_running = true;
    // The spacing counts from here; a superseding run restarts the clock, so the measured time is
    // its own.
    m_sinceRunStart.start();
    Q_EMIT stateChanged();
}

void StoreFollower::runFinished()
{
    if (!m_running)
        return;
    m_running = false;
    m_lastRunTime = std::chrono::milliseconds(m_sinceRunStart.elapsed());
    Q_EMIT stateChanged();
    startWhenDue();
}

std::chrono::milliseconds StoreFollower::spacing() const
{
    // With a 1000 ms interval and a last run of 300 ms, this gives 3000 ms while busy and 1000 ms
    // otherwise.
    return m_busy ? std::max(m_interval, 10 * m_lastRunTime) : m_interval;
}

void StoreFollower::startWhenDue()
{
    if (!m_pending || m_running)
        return;
    const auto spacing = this->spacing();
    // Before the first run the clock is invalid; the elapsed time then equals the spacing, which
    // makes the first change due at once.
    const auto elapsed =
        std::chrono::milliseconds(m_sinceRunStart.isValid() ? m_sinceRunStart.elapsed() : spacing.count());
    if (elapsed >= spacing) {
        m_due.stop();
        m_pending = false;
        m_startRun();
    } else if (!m_due.isActive()) {
        // Waits only for the remainder: 1200 ms into a spacing of 3000 leaves 1800. Further
        // changes leave a running timer alone, and its timeout checks the conditions again.
        m_due.start(spacing - elapsed);
    }
}

} // namespace tessaly::stats
