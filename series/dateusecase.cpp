#include "dateusecase.h"

#include "store/mainthread.h"

#include <exception>

namespace tessaly::series {

DateUseCase::DateUseCase(store::Context &context, QObject *parent) : QObject(parent), m_context(context) {}

DateUseCase::~DateUseCase()
{
    // The loop never waits for the main thread, so joining it here cannot deadlock. Its queued
    // hand-overs to this object are dropped together with the object.
    if (m_resultsLoop.joinable()) {
        m_resultsLoop.request_stop();
        m_resultsLoop.join();
    }
    m_frcSequence.reset();
    m_fetchedResultsController.reset();
}

AreaAgeCasesEntity DateUseCase::entity(const store::AreaAgeDateCases &record)
{
    return AreaAgeCasesEntity{record.date, record.areaCode, record.age, record.cases};
}

void DateUseCase::setAreas(std::vector<stats::Area> areas)
{
    {
        std::lock_guard lock(m_selectionMutex);
        m_areas = std::move(areas);
    }
    emit areasChanged();
    updateFetch();
}

void DateUseCase::setAges(std::vector<std::string> ages)
{
    {
        std::lock_guard lock(m_selectionMutex);
        m_ages = std::move(ages);
    }
    emit agesChanged();
    updateFetch();
}

std::optional<std::int64_t> DateUseCase::selectedPopulation() const
{
    std::lock_guard lock(m_selectionMutex);
    std::int64_t total = 0;
    for (const auto &area : m_areas) {
        const auto population = area.population(m_ages);
        if (!population)
            return std::nullopt;
        total += *population;
    }
    return total;
}

std::shared_ptr<LiveQuery<store::AreaAgeDateCases>> DateUseCase::fetchedResultsController()
{
    std::call_once(m_queryOnce, [this] {
        store::FetchRequest request;
        request.sortDescriptors = {{"date", true}, {"areaCode", false}, {"age", false}};
        m_fetchedResultsController = std::make_shared<LiveQuery<store::AreaAgeDateCases>>(m_context, request);
        // One results loop per use case, started when its query is first needed.
        m_resultsLoop = std::jthread([this](std::stop_token stop) { observeResults(stop); });
    });
    return m_fetchedResultsController;
}

std::shared_ptr<DateUseCase::Sequence> DateUseCase::frcSequence()
{
    auto query = fetchedResultsController();
    std::call_once(m_sequenceOnce, [this, &query] { m_frcSequence = std::make_shared<Sequence>(query, &entity); });
    return m_frcSequence;
}

void DateUseCase::updateFetch()
{
    std::vector<std::string> areaCodes;
    areaCodes.reserve(m_areas.size());
    for (const auto &area : m_areas)
        areaCodes.push_back(area.id);

    if (!areaCodes.empty() && !m_ages.empty()) {
        auto query = fetchedResultsController();
        query->fetchRequest().predicate = store::Predicate::in("areaCode", std::move(areaCodes)) &&
                                          store::Predicate::in("age", m_ages);
        // The fetch runs from the event loop, after the caller's assignment has finished; a
        // failed fetch leaves the series as it was.
        QMetaObject::invokeMethod(
            this,
            [this] {
                try {
                    refetch();
                } catch (const store::StoreError &) {
                }
            },
            Qt::QueuedConnection);
        return;
    }

    if (!m_viewModel.cases.empty()) {
        m_viewModel = BrevantGroupViewModel{};
        emit viewModelChanged();
    }
    if (m_casesSince) {
        m_casesSince.reset();
        emit casesSinceChanged();
    }
}

void DateUseCase::refetch()
{
    if (!isMainThread()) {
        std::exception_ptr failure;
        runOnMainThread([&] {
            try {
                refetch();
            } catch (...) {
                failure = std::current_exception();
            }
        });
        if (failure)
            std::rethrow_exception(failure);
        return;
    }
    auto query = fetchedResultsController();
    query->performFetch();
    // An explicit fetch raises no change notification, so the results are published here.
    frcSequence()->publishFetchedObjects();
}

void DateUseCase::observeResults(std::stop_token stop)
{
    const auto iterator = frcSequence()->makeAsyncIterator();
    while (auto snapshot = iterator->next(stop)) {
        auto values = makeDateCaseValues(*snapshot, selectedPopulation().value_or(0));
        ++m_recomputeCount;
        postTo(this, [this, values] { publishViewModel(values); });
        updateCasesSince(values);
    }
}

void DateUseCase::updateCasesSince(const std::vector<DateCaseValue> &values)
{
    auto figures = makeCasesSince(values, selectedPopulation().value_or(0));
    postTo(this, [this, figures] { publishCasesSince(figures); });
}

void DateUseCase::publishViewModel(std::vector<DateCaseValue> values)
{
    // A selection emptied since the snapshot was taken keeps its empty series.
    if (m_areas.empty() || m_ages.empty())
        return;
    if (m_viewModel.cases == values)
        return;
    m_viewModel.cases = std::move(values);
    emit viewModelChanged();
}

void DateUseCase::publishCasesSince(CasesSince casesSince)
{
    if (m_casesSince == casesSince)
        return;
    m_casesSince = casesSince;
    emit casesSinceChanged();
}

} // namespace tessaly::series
