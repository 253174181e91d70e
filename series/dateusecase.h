// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "series/dateseries.h"
#include "stats/area.h"
#include "store/records.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tessaly::store {
class DatabaseWorker;
class RequestChannel;
} // namespace tessaly::store

namespace tessaly::series {

// The live per-date case series of the selected areas and age bands, for the area details screen.
// Lives on the UI thread; its published values change there only. The database worker reads the
// selected rows and builds the whole series from them; the first selection with both lists
// non-empty makes the series live, so that every later commit of case rows (an import page's
// batches) builds it again. The newest request wins: a superseded one publishes nothing.
// Destroying the use case cuts it off from the worker; nothing of it is left running.
class DateUseCase : public QObject {
    Q_OBJECT

public:
    // Starts nothing.
    explicit DateUseCase(store::DatabaseWorker &worker, QObject *parent = nullptr);
    ~DateUseCase() override;

    const DateSeries &dateSeries() const { return m_dateSeries; }
    const std::optional<CasesSince> &casesSince() const { return m_casesSince; }

    const std::vector<stats::Area> &areas() const { return m_areas; }
    const std::vector<std::string> &ages() const { return m_ages; }
    // Each call stores the list and asks for the series again, even when the list is unchanged.
    void setAreas(std::vector<stats::Area> areas);
    void setAges(std::vector<std::string> ages);

    // The population of the selected ages summed over the selected areas; absent when a selected
    // area has no population for one of the ages (the series then has no rates and no shares).
    std::optional<std::int64_t> selectedPopulation() const;

    // Asks the worker for the rows of the current query again; the series follows when they come.
    // Does nothing before the series is live.
    void refetch();
    // True once a selection with areas and ages has been made.
    bool isLive() const { return m_query.has_value(); }

    // How many results have been turned into a published series so far.
    std::size_t recomputeCount() const { return m_recomputeCount; }

Q_SIGNALS:
    void dateSeriesChanged();
    void casesSinceChanged();
    void areasChanged();
    void agesChanged();
    // The newest request's result has been published (also when it changed nothing).
    void seriesUpdated();
    // The newest request's read failed; the published values stay as they were.
    void fetchFailed(const QString &description);

private:
    struct Query {
        std::vector<std::string> areaCodes;
        std::vector<std::string> ages;
    };
    void updateFetch();
    void publish(std::uint64_t request, std::vector<DateCaseValue> values, CasesSince casesSince);
    void failFetch(std::uint64_t request, const QString &description);

    store::DatabaseWorker &m_worker;
    std::shared_ptr<store::RequestChannel> m_channel;
    DateSeries m_dateSeries;
    std::optional<CasesSince> m_casesSince;
    std::vector<stats::Area> m_areas;
    std::vector<std::string> m_ages;
    // The rows the series is built from: those of the last selection with areas and ages.
    std::optional<Query> m_query;
    std::size_t m_recomputeCount = 0;
};

} // namespace tessaly::series
