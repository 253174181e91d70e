#include "stats/searchusecase.h"

#include "stats/search.h"
#include "stats/weeklyrates.h"
#include "store/container.h"
#include "store/notificationcenter.h"
#include "store/mainthread.h"
#include "store/persistencecontroller.h"

#include <QMetaObject>

#include <algorithm>
#include <atomic>
#include <iostream>
#include <mutex>
#include <thread>
#include <utility>

namespace tessaly::stats {

// Lets the reset observer, which may be called on any thread, reach the use case only while it lives.
struct SearchUseCase::ResetGuard {
    std::mutex mutex;
    SearchUseCase *owner = nullptr;
};

// What a run leaves published when it completes; restored when a later run fails.
struct PublishedValues {
    std::vector<Area> areas;
    std::optional<DistributionStats> growthStats;
    std::optional<std::string> lastDate;
};

// Lists the main thread has replaced. Freeing a few hundred areas allocated on a worker costs
// the main thread far more than moving them, so the next run's worker frees them.
struct SpentValues {
    std::vector<std::vector<Area>> lists;
};

// One run of the search on a worker thread of its own. It hands each result to the use case as a
// queued call on the main thread, tagged with its generation; the use case drops the results of
// every generation but the newest, so a cancelled run publishes nothing more.
class SearchRun {
public:
    SearchRun(SearchUseCase *owner, std::uint64_t generation, std::string searchText, std::vector<std::string> ages,
              SpentValues spent)
        : m_owner(owner), m_generation(generation), m_searchText(std::move(searchText)), m_ages(std::move(ages)),
          m_spent(std::move(spent)), m_thread([this](std::stop_token stop) { run(stop); })
    {
    }
    ~SearchRun()
    {
        m_thread.request_stop();
        if (m_thread.joinable())
            m_thread.join();
    }

    void cancel() { m_thread.request_stop(); }
    bool isDone() const { return m_done.load(std::memory_order_acquire); }

private:
    template <typename F> void toMainThread(F &&work)
    {
        tessaly::postTo(m_owner, std::forward<F>(work));
    }

    void run(std::stop_token stop)
    {
        SearchUseCase *owner = m_owner;
        const std::uint64_t generation = m_generation;
        m_spent = {};
        try {
            auto context = owner->m_container->newBackgroundContext();
            // The whole run reads one state of the store, so a commit landing meanwhile cannot
            // give it the names of one state and the rows of another.
            const store::Context::ReadTransaction snapshot(*context);
            auto areas = context->perform([&] { return fetchAreas(*context, m_searchText); });
            if (stop.stop_requested())
                return markDone();

            if (m_ages.empty()) {
                PublishedValues final{areas, std::nullopt, std::nullopt};
                toMainThread([owner, generation, areas = std::move(areas), final = std::move(final)]() mutable {
                    owner->publishAreas(generation, std::move(areas));
                    owner->finishRun(generation, std::move(final));
                });
                return markDone();
            }

            toMainThread([owner, generation, areas]() mutable { owner->publishAreas(generation, std::move(areas)); });
            auto rated = context->perform([&] { return computeRates(*context, std::move(areas), m_ages, stop); });
            if (!rated || stop.stop_requested())
                return markDone();

            auto stats = DistributionStats::compute(growthValues(rated->areas), growthBucketBoundaries);
            PublishedValues final{rated->areas, stats, rated->lastDate};
            toMainThread([owner, generation, rated = std::move(*rated), stats = std::move(stats),
                          final = std::move(final)]() mutable {
                owner->publishAreas(generation, std::move(rated.areas));
                owner->publishStats(generation, std::move(stats), std::move(rated.lastDate));
                owner->finishRun(generation, std::move(final));
            });
        } catch (const std::exception &error) {
            fail(stop, error.what());
        } catch (...) {
            // Nothing a run meets may end the program.
            fail(stop, "unknown error");
        }
        markDone();
    }

    void fail(const std::stop_token &stop, const std::string &description)
    {
        if (stop.stop_requested())
            return;
        std::cerr << "The area search failed: " << description << std::endl;
        toMainThread([owner = m_owner, generation = m_generation, description] {
            owner->failRun(generation, description);
        });
    }

    void markDone() { m_done.store(true, std::memory_order_release); }

    SearchUseCase *m_owner;
    std::uint64_t m_generation;
    std::string m_searchText;
    std::vector<std::string> m_ages;
    SpentValues m_spent;
    std::atomic<bool> m_done{false};
    std::jthread m_thread; // last, so the run starts once everything above is set
};

SearchUseCase::SearchUseCase(std::shared_ptr<store::Container> container, QObject *parent)
    : QObject(parent), m_container(std::move(container)), m_lastGood(std::make_unique<PublishedValues>()),
      m_spent(std::make_unique<SpentValues>()),
      m_resetGuard(std::make_shared<ResetGuard>())
{
    updateResults();
    m_resetGuard->owner = this;
    m_resetToken = NotificationCenter::defaultCenter().addObserver(
        store::PersistenceController::resetNotification, [guard = m_resetGuard] {
            // Posted on the thread that reset the store; runs are started and cancelled on the main
            // thread only.
            std::lock_guard lock(guard->mutex);
            if (guard->owner)
                tessaly::postTo(guard->owner, [owner = guard->owner] { owner->updateResults(); });
        });
}

SearchUseCase::~SearchUseCase()
{
    NotificationCenter::defaultCenter().removeObserver(m_resetToken);
    {
        std::lock_guard lock(m_resetGuard->mutex);
        m_resetGuard->owner = nullptr;
    }
    for (auto &run : m_runs)
        run->cancel();
    m_runs.clear();
}

void SearchUseCase::setSearchString(std::string text)
{
    const bool changed = text != m_searchString;
    m_searchString = std::move(text);
    if (changed)
        emit searchStringChanged();
    // Also an unchanged text re-runs: the list screen refreshes its results this way.
    updateResults();
}

void SearchUseCase::setAges(std::vector<std::string> ages)
{
    if (ages == m_ages)
        return;
    m_ages = std::move(ages);
    emit agesChanged();
    updateResults();
}

QStringList SearchUseCase::agesList() const
{
    QStringList list;
    for (const auto &age : m_ages)
        list << QString::fromStdString(age);
    return list;
}

void SearchUseCase::setAgesList(const QStringList &ages)
{
    std::vector<std::string> list;
    for (const auto &age : ages)
        list.push_back(age.toStdString());
    setAges(std::move(list));
}

void SearchUseCase::updateResults()
{
    for (auto &run : m_runs)
        run->cancel();
    reapFinishedRuns();
    const std::uint64_t generation = ++m_generation;

    // The run's first steps: the current list without rates, then no statistics and no date.
    QMetaObject::invokeMethod(this, [this, generation] { publishClearedValues(generation); }, Qt::QueuedConnection);
    m_runs.push_back(std::make_unique<SearchRun>(this, generation, m_searchString, m_ages, std::move(*m_spent)));
    *m_spent = {};
}

std::size_t SearchUseCase::runsInFlight() const
{
    return std::size_t(std::count_if(m_runs.begin(), m_runs.end(),
                                     [](const std::unique_ptr<SearchRun> &run) { return !run->isDone(); }));
}

void SearchUseCase::reapFinishedRuns()
{
    std::erase_if(m_runs, [](const std::unique_ptr<SearchRun> &run) { return run->isDone(); });
}

void SearchUseCase::publishClearedValues(std::uint64_t generation)
{
    if (generation != m_generation)
        return;
    for (auto &area : m_areas) {
        area.lastWeekCaseRate.reset();
        area.lastWeekCaseGrowth.reset();
    }
    emit areasChanged();
    m_growthStats.reset();
    emit growthStatsChanged();
    m_lastDate.reset();
    emit lastDateChanged();
}

void SearchUseCase::publishAreas(std::uint64_t generation, std::vector<Area> areas)
{
    if (generation != m_generation)
        return;
    m_spent->lists.push_back(std::exchange(m_areas, std::move(areas)));
    emit areasChanged();
}

void SearchUseCase::publishStats(std::uint64_t generation, std::optional<DistributionStats> stats,
                                 std::optional<std::string> lastDate)
{
    if (generation != m_generation)
        return;
    m_growthStats = std::move(stats);
    emit growthStatsChanged();
    m_lastDate = std::move(lastDate);
    emit lastDateChanged();
}

void SearchUseCase::finishRun(std::uint64_t generation, PublishedValues values)
{
    if (generation != m_generation)
        return;
    m_spent->lists.push_back(std::exchange(m_lastGood->areas, std::move(values.areas)));
    m_lastGood->growthStats = std::move(values.growthStats);
    m_lastGood->lastDate = std::move(values.lastDate);
    emit runFinished();
}

void SearchUseCase::failRun(std::uint64_t generation, const std::string &description)
{
    if (generation != m_generation)
        return;
    // Show the last good run's figures again rather than the half-cleared ones of this run.
    PublishedValues restore = *m_lastGood;
    publishAreas(generation, std::move(restore.areas));
    publishStats(generation, std::move(restore.growthStats), std::move(restore.lastDate));
    emit runFailed(QString::fromStdString(description));
}

} // namespace tessaly::stats
