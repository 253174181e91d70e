// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/arealistcontroller.h"

#include "csvexport/exportcsv.h"
#include "import/dataupdater.h"
#include "series/comparison.h"
#include "stats/searchusecase.h"
#include "ui/appservices.h"
#include "ui/exportfile.h"
#include "ui/numberformat.h"
#include "ui/updatemessage.h"

#include <QClipboard>
#include <QGuiApplication>

#include <QPointer>
#include <QQmlEngine>

#include <iostream>
#include <sstream>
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
    : QObject(parent), m_model(new AreaListModel(this)), m_growthStats(StatsTexts::make(emptyStats(), percentFormat()))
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
    AppServices *services = AppServices::of(qmlEngine(this));
    if (!services)
        qFatal("AreaListController: its QML engine was given no AppServices");
    start(*services);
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
    connect(&services.updater().progressPublisher(), &importer::ProgressPublisher::progressChanged, this,
            &AreaListController::progressChanged);
    m_model->setAreas(m_search->areas());
    m_title = m_search->lastDateText();
    Q_EMIT ageOptionsChanged();
    Q_EMIT statsHeadingChanged();
    Q_EMIT titleChanged();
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

void AreaListController::setNavigation(const QString &tag)
{
    if (tag == m_navigation)
        return;
    m_navigation = tag;
    Q_EMIT navigationChanged();
}

bool AreaListController::hasProgress() const
{
    return m_services && m_services->updater().progressPublisher().hasProgress();
}

double AreaListController::progressNumerator() const
{
    return m_services ? m_services->updater().progressPublisher().numerator() : 0.0;
}

double AreaListController::progressDenominator() const
{
    return m_services ? m_services->updater().progressPublisher().denominator() : 0.0;
}

void AreaListController::selectSortColumn(int column)
{
    if (column < int(SortColumn::Name) || column > int(SortColumn::Growth))
        return;
    const SortOrder next = stats::selectSortColumn(sortOrder(), SortColumn(column));
    Q_EMIT sortAnimationStarted();
    m_model->setSortOrder(next);
}

void AreaListController::activate()
{
    if (!m_search)
        return;
    m_search->setAges(m_ageOptions->enabledAges());
    disconnect(m_agesConnection);
    m_agesConnection =
        connect(m_ageOptions, &ages::AgeOptions::optionsAboutToChange, this, &AreaListController::onAgesDelivered);
    if (!m_services->didStartInitialUpdate()) {
        m_services->setDidStartInitialUpdate();
        startUpdate();
    }
}

void AreaListController::onAgesDelivered(const ages::AgeOptionList &options)
{
    // While a page is on top, the change waits until the list comes back into view.
    if (!m_navigation.isEmpty())
        return;
    m_search->setAges(ages::enabledAges(options));
}

void AreaListController::startUpdate()
{
    if (!m_services || m_isLoading)
        return;
    importer::DataUpdater &updater = m_services->updater();
    if (updater.isUpdating())
        return;
    setLoading(true);
    QPointer<AreaListController> self(this);
    updater.startUpdate([self](const importer::UpdateOutcome &outcome) {
        if (outcome.error)
            std::cout << importer::describe(outcome.error) << std::endl;
        if (self)
            self->finishUpdate(outcome);
    });
}

void AreaListController::cancelUpdate()
{
    if (m_services && m_isLoading)
        m_services->updater().cancel();
}

void AreaListController::finishUpdate(const importer::UpdateOutcome &outcome)
{
    setLoading(false);
    const QString message = ui::updateMessage(outcome);
    const QString action = outcome.error             ? tr("Retry")
                           : outcome.cancelled       ? tr("Update")
                           : outcome.moreDataWaiting ? tr("Continue")
                                                     : QString();
    const QString error = QString::fromStdString(importer::describe(outcome.error));
    if (message != m_updateMessage || action != m_updateMessageAction || bool(outcome.error) != m_updateFailed ||
        error != m_updateError) {
        m_updateMessage = message;
        m_updateMessageAction = action;
        m_updateFailed = bool(outcome.error);
        m_updateError = error;
        Q_EMIT updateMessageChanged();
        refreshEmptyListText();
    }
    refresh();
    Q_EMIT updateFinished(outcome.succeeded());
}

void AreaListController::setLoading(bool loading)
{
    if (loading == m_isLoading)
        return;
    m_isLoading = loading;
    Q_EMIT isLoadingChanged();
    refreshEmptyListText();
}

QString AreaListController::statusText() const
{
    return m_isLoading ? tr("Updating case data…") : QString();
}

void AreaListController::showSearchResults()
{
    m_searchSettle.stop();
    if (!m_search)
        return;
    if (!m_searchChanged) {
        refreshEmptyListText();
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
    if (m_search->lastDateText() != m_title) {
        m_title = m_search->lastDateText();
        Q_EMIT titleChanged();
    }
    refreshEmptyListText();
}

void AreaListController::refreshEmptyListText()
{
    QString text;
    // A search that lists nothing has no newest date either, so only the unfiltered list tells
    // whether the store holds case data.
    const bool searching = m_search && !m_search->searchString().empty();
    const bool hasData = !m_title.isEmpty();
    if (m_model->rowCount() > 0 || (!searching && hasData)) {
        text.clear();
    } else if (searching) {
        if (m_searchFinished)
            text = tr("No area name contains \"%1\".").arg(searchString());
    } else if (m_isLoading) {
        text = tr("Downloading case data for the first time. The areas appear here as soon as the "
                  "first figures are stored; the bar above shows how far it has got.");
    } else if (!m_searchFinished) {
        // The first search is still reading the store: nothing is known yet.
        text.clear();
    } else if (m_updateFailed) {
        text = tr("There is no case data yet: the download failed. The public case service was retired at "
                  "the end of 2023. Import case data saved from it, give the address of another service, "
                  "or try again.");
    } else {
        text = tr("There is no case data yet. Press Update to download it.");
    }
    const bool firstStartFailed = !text.isEmpty() && !searching && !m_isLoading && m_updateFailed;
    if (text == m_emptyListText && firstStartFailed == m_firstStartFailed)
        return;
    m_emptyListText = text;
    m_firstStartFailed = firstStartFailed;
    Q_EMIT emptyListTextChanged();
}

std::string AreaListController::csv() const
{
    std::ostringstream out;
    exporter::writeAreaList(out, m_model->rows(), m_search ? m_search->growthStats() : std::nullopt);
    return out.str();
}

QString AreaListController::exportCsv(const QUrl &file) const
{
    return saveTextFile(file, csv());
}

QUrl AreaListController::suggestedExportFile() const
{
    return ui::suggestedExportFile(QStringLiteral("areas-") + title());
}

QString AreaListController::copyRow(int row) const
{
    if (row < 0 || row >= m_model->rowCount())
        return {};
    const stats::Area &area = m_model->rows()[std::size_t(row)];
    const QString text = QString::fromStdString(area.name) + QLatin1Char('\t') + rateText(area.lastWeekCaseRate) +
                         QLatin1Char('\t') + growthText(area.lastWeekCaseGrowth);
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
    return text;
}

bool AreaListController::toggleChecked(const QString &code)
{
    if (code.isEmpty())
        return false;
    const bool checked = m_checkedCodes.contains(code);
    if (!checked && std::size_t(m_checkedCodes.size()) >= series::kMaxComparedAreas) {
        const QString note = tr("At most %1 areas can be compared. Uncheck one first.").arg(series::kMaxComparedAreas);
        if (note != m_checkNote) {
            m_checkNote = note;
            Q_EMIT checkNoteChanged();
        }
        return false;
    }
    if (checked)
        m_checkedCodes.removeOne(code);
    else
        m_checkedCodes.append(code);
    m_model->setChecked(code.toStdString(), !checked);
    if (!m_checkNote.isEmpty()) {
        m_checkNote.clear();
        Q_EMIT checkNoteChanged();
    }
    Q_EMIT checkedCodesChanged();
    return true;
}

void AreaListController::clearChecked()
{
    if (m_checkedCodes.isEmpty() && m_checkNote.isEmpty())
        return;
    for (const QString &code : std::exchange(m_checkedCodes, {}))
        m_model->setChecked(code.toStdString(), false);
    m_checkNote.clear();
    Q_EMIT checkNoteChanged();
    Q_EMIT checkedCodesChanged();
}

void AreaListController::openComparison()
{
    if (!m_checkedCodes.isEmpty())
        setNavigation(QStringLiteral("Compare"));
}

AreaValue AreaListController::areaWithCode(const QString &code) const
{
    const stats::Area *area = m_model->areaWithCode(code);
    return area ? AreaValue{true, *area} : AreaValue{};
}

} // namespace tessaly::ui
