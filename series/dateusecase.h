#pragma once

#include "series/dateseries.h"
#include "series/frcasyncsequence.h"
#include "series/livequery.h"
#include "stats/area.h"
#include "store/context.h"
#include "store/records.h"

#include <QObject>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tessaly::series {

// The live per-date case series of the selected areas and age bands, for the area details screen.
// Lives on the main thread; its published values change there only. The first assignment that
// leaves both selections non-empty starts a live query on `context` and a results loop on a
// thread of its own, which rebuilds the whole series from every new result set. Destroying the
// use case stops that loop and releases the query: nothing is left running.
class DateUseCase : public QObject {
    Q_OBJECT

public:
    using Sequence = FRCAsyncSequence<store::AreaAgeDateCases, AreaAgeCasesEntity>;

    // `context` is the store's view context; it must outlive the use case. Starts nothing.
    explicit DateUseCase(store::Context &context, QObject *parent = nullptr);
    ~DateUseCase() override;

    const BrevantGroupViewModel &viewModel() const { return m_viewModel; }
    const std::optional<CasesSince> &casesSince() const { return m_casesSince; }

    const std::vector<stats::Area> &areas() const { return m_areas; }
    const std::vector<std::string> &ages() const { return m_ages; }
    // Each call stores the list and re-points the series, even when the list is unchanged.
    void setAreas(std::vector<stats::Area> areas);
    void setAges(std::vector<std::string> ages);

    // The population of the selected ages summed over the selected areas; absent when a selected
    // area has no population for one of the ages (the series then has no rates and no shares).
    // Safe to call from any thread.
    std::optional<std::int64_t> selectedPopulation() const;

    // Fetches the live query again and publishes its results. Throws store::StoreError when the
    // fetch fails; then nothing changes. Runs on the main thread (waiting for it when called from
    // another thread).
    void refetch();

    // The live query and its stream, made on first use (exactly once, whichever thread asks first).
    std::shared_ptr<LiveQuery<store::AreaAgeDateCases>> fetchedResultsController();
    std::shared_ptr<Sequence> frcSequence();

    // How many snapshots the results loop has turned into a series so far. Safe from any thread.
    std::size_t recomputeCount() const { return m_recomputeCount.load(); }

    // Converts one stored record into the value the series is built from.
    static AreaAgeCasesEntity entity(const store::AreaAgeDateCases &record);

signals:
    void viewModelChanged();
    void casesSinceChanged();
    void areasChanged();
    void agesChanged();

private:
    void updateFetch();
    void observeResults(std::stop_token stop);
    void updateCasesSince(const std::vector<DateCaseValue> &values);
    void publishViewModel(std::vector<DateCaseValue> values);
    void publishCasesSince(CasesSince casesSince);

    store::Context &m_context;
    BrevantGroupViewModel m_viewModel;
    std::optional<CasesSince> m_casesSince;

    // Written on the main thread under m_selectionMutex; read elsewhere only under it.
    mutable std::mutex m_selectionMutex;
    std::vector<stats::Area> m_areas;
    std::vector<std::string> m_ages;

    std::atomic<std::size_t> m_recomputeCount{0};
    std::once_flag m_queryOnce;
    std::shared_ptr<LiveQuery<store::AreaAgeDateCases>> m_fetchedResultsController;
    std::once_flag m_sequenceOnce;
    std::shared_ptr<Sequence> m_frcSequence;
    // Declared last so that it is stopped and joined before anything it uses goes away.
    std::jthread m_resultsLoop;
};

} // namespace tessaly::series
