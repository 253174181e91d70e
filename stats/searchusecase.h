// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "stats/area.h"
#include "stats/distributionstats.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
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

struct PublishedValues;
struct SearchRun;

// The model behind the area list: finds the areas whose name contains `searchString`, and for the
// selected `ages` gives each its weekly case rate and growth, plus statistics of the growth values
// and the newest case date met. Lives on the main thread; every run reads the store on the
// database worker, which hands plain copies back in queued calls. Starting a run supersedes the
// one before, and a superseded run publishes nothing more. A run that fails writes the error to
// standard error and leaves the last good run's values published.
class SearchUseCase : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString searchString READ searchStringText WRITE setSearchStringText NOTIFY searchStringChanged)
    Q_PROPERTY(QStringList ages READ agesList WRITE setAgesList NOTIFY agesChanged)
    Q_PROPERTY(QString lastDate READ lastDateText NOTIFY lastDateChanged)
    Q_PROPERTY(bool hasGrowthStats READ hasGrowthStats NOTIFY growthStatsChanged)

public:
    // Runs updateResults() once and re-runs whenever the store is reset (once per imported page).
    explicit SearchUseCase(store::DatabaseWorker &worker, QObject *parent = nullptr);
    // Supersedes the run still going; its results are dropped.
    ~SearchUseCase() override;

    const std::string &searchString() const { return m_searchString; }
    // Every assignment starts a run, also with the same text.
    void setSearchString(std::string text);
    const std::vector<std::string> &ages() const { return m_ages; }
    // Starts a run only when the list differs from the current one.
    void setAges(std::vector<std::string> ages);

    // Published on the main thread, in the order of a run.
    const std::vector<Area> &areas() const { return m_areas; }
    const std::optional<DistributionStats> &growthStats() const { return m_growthStats; }
    const std::optional<std::string> &lastDate() const { return m_lastDate; }

    // Cancels the current run and starts a new one with the current text and ages; returns at once.
    Q_INVOKABLE void updateResults();

    // Number of runs started so far (observability for tests and tools).
    std::uint64_t runsStarted() const { return m_generation; }
    // Runs the worker has not yet finished with (superseded ones included).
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

private:
    friend struct SearchRun;
    void publishClearedValues(std::uint64_t generation);
    void publishAreas(std::uint64_t generation, std::vector<Area> areas);
    void publishStats(std::uint64_t generation, std::optional<DistributionStats> stats,
                      std::optional<std::string> lastDate);
    void finishRun(std::uint64_t generation, PublishedValues values);
    void failRun(std::uint64_t generation, const std::string &description);
    void replaceAreas(std::vector<Area> areas);

    store::DatabaseWorker &m_worker;
    std::shared_ptr<store::RequestChannel> m_channel;
    std::shared_ptr<std::atomic<std::size_t>> m_inFlight;
    std::string m_searchString;
    std::vector<std::string> m_ages;
    std::vector<Area> m_areas;
    std::optional<DistributionStats> m_growthStats;
    std::optional<std::string> m_lastDate;
    std::unique_ptr<PublishedValues> m_lastGood;
    std::uint64_t m_generation = 0;
};

} // namespace tessaly::stats
