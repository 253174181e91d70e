// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/arealistcontroller.h"

#include "stats/searchusecase.h"
#include "ui/appservices.h"
#include "ui/numberformat.h"
#include "ui/preferencescontroller.h"

#include <utility>

namespace tessaly::ui {

namespace {

// The empty statistics shown while the search has none.
const stats::DistributionStats &emptyStats()
{
    static const stats::DistributionStats empty;
    return empty;
}

// How long a search run may take before the list shows its states on the way: about the delay
// after which a user notices that nothing happened.
constexpr int kSearchSettleMs = 100;

} // namespace

AreaListController::AreaListController(QObject *parent)
    : QObject(parent), m_model(new AreaListModel(this)), m_growthStats(StatsTexts::make(emptyStats(), percentFormat())),
      m_checked(new CheckedAreas(*m_model, this)), m_updateStatus(new UpdateStatus(this)),
      m_listExport(new AreaListExport(*this, this))
{
}

AreaListController::AreaListController(AppServices &services, QObject *parent) : AreaListController(parent)
{
    start(services);
}

AreaListController::~AreaListController()
{
    disconnect(m_agesConnection);
}

void AreaListController::componentComplete()
{
    if (m_search)
        return;
    start(AppServices::ofQmlObject(this));
}

void AreaListController::start(AppServices &services)
{
    m_services = &services;
    m_search = &services.search();
    m_ageOptions = &services.ageOptions();
    // A search run publishes several states in a row (rates cleared, names, rates, statistics),
    // and each one shown costs the window a frame. The screen shows where a run ends, and the
    // states on the way only when the run takes long enough for a user to wonder.
    m_searchSettle.setSingleShot(true);
    m_searchSettle.setInterval(kSearchSettleMs);
    connect(&m_searchSettle, &QTimer::timeout, this, &AreaListController::showSearchResults);
    const auto searchChanged = [this] {
        m_searchChanged = true;
        if (!m_searchSettle.isActive())
            m_searchSettle.start();
    };
    connect(m_search, &stats::SearchUseCase::areasChanged, this, searchChanged);
    connect(m_search, &stats::SearchUseCase::growthStatsChanged, this, searchChanged);
    connect(m_search, &stats::SearchUseCase::lastDateChanged, this, searchChanged);
    connect(m_search, &stats::SearchUseCase::runFinished, this, [this] {
        m_searchFinished = true;
        showSearchResults();
    });
    connect(m_search, &stats::SearchUseCase::runFailed, this, &AreaListController::showSearchResults);
    connect(m_search, &QObject::destroyed, this, [this] {
        m_searchSettle.stop();
        m_search = nullptr;
    });
    connect(m_search, &stats::SearchUseCase::searchStringChanged, this, [this] {
        Q_EMIT searchStringChanged();
        Q_EMIT statsHeadingChanged();
    });
    connect(m_ageOptions, &ages::AgeOptions::optionsChanged, this, &AreaListController::statsHeadingChanged);
    connect(m_ageOptions, &ages::AgeOptions::optionsChanged, this, &AreaListController::refreshStatsNote);
    m_updateStatus->start(services, [this] { refresh(); });
    m_model->setAreas(m_search->areas());
    m_title = m_search->lastDateText();
    Q_EMIT ageOptionsChanged();
    Q_EMIT statsHeadingChanged();
    Q_EMIT titleChanged();
}

QVariantList AreaListController::preferencesShortcuts()
{
    return PreferencesController::shortcuts();
}

QString AreaListController::title() const
{
    return m_title;
}

QString AreaListController::statsHeading() const
{
    const bool allAreas = !m_search || m_search->searchString().empty();
    const QString bands = ages::summaryText(m_ageOptions ? m_ageOptions->options() : ages::AgeOptionList{});
    return allAreas ? tr("%1 - All areas").arg(bands) : tr("%1 - Selected areas").arg(bands);
}

QString AreaListController::searchString() const
{
    return m_search ? m_search->searchStringText() : QString();
}

void AreaListController::setSearchString(const QString &text)
{
    if (m_search)
        m_search->setSearchStringText(text);
}

void AreaListController::refresh()
{
    if (m_search)
        m_search->updateResults();
}

void AreaListController::selectSortColumn(int column)
{
    if (column < int(SortColumn::Name) || column > int(SortColumn::Growth))
        return;
    const SortOrder next = stats::selectSortColumn(sortOrder(), SortColumn(column));
    Q_EMIT sortAnimationStarted();
    m_model->setSortOrder(next);
    Q_EMIT sortOrderChanged();
}

void AreaListController::activate()
{
    if (!m_search)
        return;
    m_active = true;
    m_search->setAges(m_ageOptions->enabledAges());
    disconnect(m_agesConnection);
    m_agesConnection =
        connect(m_ageOptions, &ages::AgeOptions::optionsAboutToChange, this, &AreaListController::onAgesDelivered);
    if (!m_services->didStartInitialUpdate()) {
        m_services->setDidStartInitialUpdate();
        m_updateStatus->startUpdate();
    }
}

void AreaListController::deactivate()
{
    m_active = false;
}

void AreaListController::onAgesDelivered(const ages::AgeOptionList &options)
{
    // While a page is on top, the change waits until the list comes back into view.
    if (!m_active)
        return;
    m_search->setAges(ages::enabledAges(options));
}

void AreaListController::showSearchResults()
{
    m_searchSettle.stop();
    if (!m_search)
        return;
    if (!m_searchChanged) {
        publishListState();
        return;
    }
    m_searchChanged = false;
    m_model->setAreas(m_search->areas());
    const auto &stats = m_search->growthStats();
    StatsTexts texts = StatsTexts::make(stats ? *stats : emptyStats(), percentFormat());
    if (texts != m_growthStats) {
        m_growthStats = std::move(texts);
        Q_EMIT growthStatsChanged();
    }
    // A search that finds nothing, or counts no band, has no newest date; the data still has one,
    // and the title keeps it.
    const bool keepTitle =
        m_search->lastDateText().isEmpty() && (!searchString().isEmpty() || m_ageOptions->enabledAges().empty());
    if (m_search->lastDateText() != m_title && !keepTitle) {
        m_title = m_search->lastDateText();
        Q_EMIT titleChanged();
    }
    publishListState();
}

void AreaListController::refreshStatsNote()
{
    QString note;
    if (m_ageOptions && m_ageOptions->enabledAges().empty())
        note = tr("No age band is chosen: choose one above to see figures.");
    else if (m_searchFinished && m_model->rowCount() == 0 && !searchString().isEmpty())
        note = tr("No area matches the search, so there are no figures.");
    else if (m_searchFinished && m_title.isEmpty())
        note = tr("No figures yet: there is no case data.");
    if (note == m_statsNote)
        return;
    m_statsNote = note;
    Q_EMIT statsNoteChanged();
}

void AreaListController::publishListState()
{
    refreshStatsNote();
    m_updateStatus->setListState({m_model->rowCount(), searchString(), m_searchFinished, !m_title.isEmpty()});
}

} // namespace tessaly::ui
