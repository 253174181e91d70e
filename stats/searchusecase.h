// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "stats/area.h"
#include "stats/arearates.h"
#include "stats/distributionstats.h"
#include "stats/storefollower.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tessaly::store {
class DatabaseWorker;
class RequestChannel;
} // namespace tessaly::store

namespace tessaly::stats {

struct SearchRun;

// The model behind the area list: finds the areas whose name contains `searchString`, and for the
// selected `ages` gives each its weekly case rate and growth, plus statistics of the growth values
// and the newest case date met. Lives on the main thread.
//
// The rates of every area (an AreaRates table) depend on the store and the ages only, so they are
// computed once per state of the store and selection, on the database worker, which hands a plain
// copy back in a queued call; a new search text filters the table kept here, without reading the
// store. A computation supersedes the one before, and a superseded one publishes nothing. One that
// fails writes the error to standard error and leaves the last good values published.
//
// While the store is busy (an import runs, see setStoreBusy()), its changes bring at most one
// computation per busy interval, never two queued, and typing filters the last table computed.
class SearchUseCase : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString searchString READ searchStringText WRITE setSearchStringText NOTIFY searchStringChanged)
    Q_PROPERTY(QStringList ages READ agesList WRITE setAgesList NOTIFY agesChanged)
    Q_PROPERTY(QString lastDate READ lastDateText NOTIFY lastDateChanged)
    Q_PROPERTY(bool hasGrowthStats READ hasGrowthStats NOTIFY growthStatsChanged)

public:
    // Runs updateResults() once and re-runs whenever the store is reset (once per imported page) or
    // its populations change.
    explicit SearchUseCase(store::DatabaseWorker &worker, QObject *parent = nullptr);
    // Supersedes the run still going; its results are dropped.
    ~SearchUseCase() override;

    const std::string &searchString() const { return m_searchString; }
    // Every assignment starts a run, also with the same text: it filters the kept rates when they
    // are those of the current ages and store (or of an earlier state while the store is busy),
    // else it computes them.
    void setSearchString(std::string text);
    const std::vector<std::string> &ages() const { return m_ages; }
    // Starts a run only when the list differs from the current one.
    void setAges(std::vector<std::string> ages);

    // Published on the main thread, in the order of a run.
    const std::vector<Area> &areas() const { return m_areas; }
    const std::optional<DistributionStats> &growthStats() const { return m_growthStats; }
    const std::optional<std::string> &lastDate() const { return m_lastDate; }

    // Cancels the current run and starts a new one with the current text and ages, computing the
    // rates again from the store; returns at once.
    Q_INVOKABLE void updateResults();

    // While busy, changes of the store start a computation at most once per busy interval (or per
    // ten times the last computation's time, when longer) and only when none is running; a change
    // meanwhile is kept for the next one. Ending the busy time
    // computes at once when the store changed since the last computation.
    void setStoreBusy(bool busy);
    bool isStoreBusy() const { return m_storeBusy; }
    // One second unless set.
    void setBusyRefreshInterval(std::chrono::milliseconds interval) { m_follower.setInterval(interval); }

    // The rates last computed (of all areas, for the ages they name), or null before the first.
    std::shared_ptr<const AreaRates> rates() const { return m_rates; }

    // Number of runs started so far (observability for tests and tools).
    std::uint64_t runsStarted() const { return m_generation; }
    // Number of computations of the rates started so far.
    std::uint64_t computationsStarted() const { return m_computations; }
    // A computation runs or waits for its turn: the published values are those of before.
    bool isRefreshing() const { return m_computation != 0 || m_follower.isPending(); }

    // Computations the worker has not yet finished with (superseded ones included).
    std::size_t runsInFlight() const { return m_inFlight->load(); }

    QString searchStringText() const { return QString::fromStdString(m_searchString); }
    void setSearchStringText(const QString &text) { setSearchString(text.toStdString()); }
    QStringList agesList() const;
    void setAgesList(const QStringList &ages);
    QString lastDateText() const { return m_lastDate ? QString::fromStdString(*m_lastDate) : QString(); }
    bool hasGrowthStats() const { return m_growthStats.has_value(); }

Q_SIGNALS:
    void areasChanged();
    void growthStatsChanged();
    void lastDateChanged();
    void searchStringChanged();
    void agesChanged();
    // A run finished all its steps (also when no age was selected).
    void runFinished();
    // A run ended on an error; the published values stay those of the last good run.
    void runFailed(const QString &description);
    // rates() holds a newly computed table.
    void ratesChanged();
    // isRefreshing() may have changed.
    void refreshingChanged();

private:
    friend struct SearchRun;
    void storeChanged();
    void storeRefreshNeeded();
    void startComputation();
    void publishClearedValues(std::uint64_t computation);
    void publishNames(std::uint64_t computation, const std::vector<Area> &areas);
    void acceptRates(std::uint64_t computation, std::shared_ptr<const AreaRates> rates);
    void failComputation(std::uint64_t computation, const std::string &description);
    void publishFiltered();
    void publishAreas(std::vector<Area> areas);
    void publishStats(std::optional<DistributionStats> stats, std::optional<std::string> lastDate);
    void replaceAreas(std::vector<Area> areas);

    store::DatabaseWorker &m_worker;
    std::shared_ptr<store::RequestChannel> m_channel; // computations
    std::shared_ptr<std::atomic<std::size_t>> m_inFlight;
    std::string m_searchString;
    std::vector<std::string> m_ages;
    std::vector<Area> m_areas;
    std::optional<DistributionStats> m_growthStats;
    std::optional<std::string> m_lastDate;
    std::uint64_t m_generation = 0;

    // The kept table, and the state of the store it was computed from: m_storeVersion counts the
    // store's announced changes.
    std::shared_ptr<const AreaRates> m_rates;
    std::uint64_t m_ratesVersion = 0;
    std::uint64_t m_storeVersion = 0;
    // The running computation (0: none), and what it computes.
    std::uint64_t m_computation = 0;
    std::uint64_t m_computations = 0;
    std::uint64_t m_computationVersion = 0;
    std::vector<std::string> m_computationAges;

    bool m_storeBusy = false;
    // Spaces the computations that follow a busy store.
    StoreFollower m_follower;
};

} // namespace tessaly::stats
