// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/areadetailscontroller.h"

#include "csvexport/seriesexport.h"
#include "series/ageheatmapusecase.h"
#include "series/dateusecase.h"
#include "stats/search.h"
#include "store/databaseworker.h"
#include "ui/appservices.h"
#include "ui/casecounttext.h"
#include "ui/exportfile.h"
#include "ui/numberformat.h"

#include <QQmlEngine>

#include <sstream>

namespace tessaly::ui {

// Feeds one area's details to QML: two use cases read the day series and the age heat map on the
// database worker, and their change signals refill the row model, the chart series and the shared
// heat map. The area comes either complete through setArea or as a code that lookUpArea resolves
// in the store. The series is asked for once start has built the use cases, the area is valid and
// activate runs with age options set. Totals, shares, CSV and copied rows are built from the
// latest results.
AreaDetailsController::AreaDetailsController(QObject *parent)
    : QObject(parent), m_rows(new DateRowsModel(this)), m_lookups(std::make_shared<store::RequestChannel>(this))
{
}

// Needs no QML engine. The area is set before start, so the lookup at the end of start returns at
// once; the series still waits for activate.
AreaDetailsController::AreaDetailsController(AppServices &services, stats::Area area, ages::AgeOptions &ageOptions,
                                             QObject *parent)
    : AreaDetailsController(parent)
{
    setArea(AreaValue{true, std::move(area)});
    setAgeOptions(&ageOptions);
    start(services);
}

AreaDetailsController::~AreaDetailsController()
{
    // A lookup under way holds the channel too, and its answer carries a raw pointer to this
    // object, so the channel is closed first.
    m_lookups->close();
    // The connected lambda calls through m_datesUseCase, which is null after the reset below.
    disconnect(m_agesConnection);
    // The series is cut off from the worker before the rows it feeds go away.
    m_datesUseCase.reset();
    m_heatMapUseCase.reset();
}

void AreaDetailsController::componentComplete()
{
    // Already started by the constructor that takes the services; a second start would replace
    // both use cases.
    if (m_datesUseCase)
        return;
    start(AppServices::ofQmlObject(this));
}

void AreaDetailsController::start(AppServices &services)
{
    m_services = &services;
    // The series is read on the database worker and follows the importer's commits.
    m_datesUseCase = std::make_unique<series::DateUseCase>(services.databaseWorker());
    connect(m_datesUseCase.get(), &series::DateUseCase::dateSeriesChanged, this,
            [this] { showSeries(m_datesUseCase->dateSeries().cases); });
    connect(m_datesUseCase.get(), &series::DateUseCase::casesSinceChanged, this,
            &AreaDetailsController::casesSinceChanged);
    // The heat map likewise; the item is handed a shared copy of each new map.
    m_heatMapUseCase = std::make_unique<series::AgeHeatMapUseCase>(services.databaseWorker());
    connect(m_heatMapUseCase.get(), &series::AgeHeatMapUseCase::heatMapChanged, this, [this] {
        m_heatMap = HeatMapValue(m_heatMapUseCase->heatMap());
        Q_EMIT heatMapChanged();
    });
    // A code set before the services were known returned early from lookUpArea; this asks for it
    // now.
    lookUpArea();
}

void AreaDetailsController::showSeries(const std::vector<series::DateCaseValue> &series)
{
    m_rows->setSeries(series);
    m_chartSeries = ChartSeries(series);
    Q_EMIT chartSeriesChanged();
}

void AreaDetailsController::setArea(const AreaValue &area)
{
    if (area == m_area)
        return;
    m_area = area;
    Q_EMIT areaChanged();
}

void AreaDetailsController::setAreaCode(const QString &code)
{
    if (code == areaCode())
        return;
    // An area that stayed valid would make lookUpArea return without asking for the new code.
    m_area = {};
    m_areaCode = code;
    // Outdates a lookup still under way even when lookUpArea below posts nothing, as with an empty
    // code; otherwise the previous code's answer could still be applied.
    m_lookups->next();
    setErrorText({});
    Q_EMIT areaChanged();
    lookUpArea();
}

void AreaDetailsController::lookUpArea()
{
    if (!m_services || m_area.valid || m_areaCode.isEmpty())
        return;
    // Not handed over by the list (the search leaves it out, say): the store has its name and
    // populations.
    const std::string code = m_areaCode.toStdString();
    const store::RequestChannel::Request request = m_lookups->next();
    // The job works on its own copies of the code and the channel; owner is used only in the
    // delivered answer, after the check that the request is still current.
    m_services->databaseWorker().post([channel = m_lookups, request, owner = this, code](store::Context &context) {
        if (request.stop.stop_requested())
            return;
        std::optional<stats::Area> area;
        QString failure;
        try {
            area = stats::fetchArea(context, code);
        } catch (const std::exception &error) {
            failure = QString::fromUtf8(error.what());
        }
        channel->deliver(request.id, [owner, id = request.id, area = std::move(area), failure] {
            if (!owner->m_lookups->isCurrent(id))
                return;
            if (area) {
                owner->setArea(AreaValue{true, *area});
                // An activate that came before the area was found set m_active and returned early,
                // so it is repeated here.
                if (owner->m_active)
                    owner->activate();
            } else if (!failure.isEmpty()) {
                owner->setErrorText(tr("The area could not be read: %1").arg(failure));
            } else {
                owner->setErrorText(tr("No area has the code \"%1\".").arg(owner->m_areaCode));
            }
        });
    });
}

void AreaDetailsController::setErrorText(const QString &text)
{
    if (text == m_errorText)
        return;
    m_errorText = text;
    Q_EMIT errorTextChanged();
}

void AreaDetailsController::setAgeOptions(ages::AgeOptions *options)
{
    if (options == m_ageOptions)
        return;
    // Cuts the series off from the old options; the next activate connects it to the new ones.
    disconnect(m_agesConnection);
    disconnect(m_selectedAgesConnection);
    m_ageOptions = options;
    if (m_ageOptions)
        m_selectedAgesConnection =
            connect(m_ageOptions, &ages::AgeOptions::optionsChanged, this, &AreaDetailsController::selectedAgesChanged);
    Q_EMIT ageOptionsChanged();
    Q_EMIT selectedAgesChanged();
}

void AreaDetailsController::activate()
{
    m_active = true;
    if (!m_datesUseCase || !m_area.valid)
        return;
    m_datesUseCase->setAreas({m_area.area});
    // A repeated activate for the same area does not set the heat map's code again.
    if (m_heatMapUseCase->areaCode() != m_area.area.id)
        m_heatMapUseCase->setAreaCode(m_area.area.id);
    if (!m_ageOptions)
        return;
    // Starts the series for the current choice now and follows every new one before it is stored.
    const auto onAges = [this](const ages::AgeOptionList &options) {
        // Takes the list the signal carries, as m_ageOptions may still hold the previous choice at
        // this point.
        m_datesUseCase->setAges(ages::enabledAges(options));
    };
    // Without this, a second activate would add a second connection, and one change of ages would
    // call setAges twice.
    disconnect(m_agesConnection);
    m_agesConnection = connect(m_ageOptions, &ages::AgeOptions::optionsAboutToChange, this, onAges);
    onAges(m_ageOptions->options());
}

QStringList AreaDetailsController::selectedAges() const
{
    return m_ageOptions ? m_ageOptions->enabledAgesList() : QStringList();
}

std::optional<series::CasesSince> AreaDetailsController::casesSince() const
{
    // Nothing exists to ask before start; the four texts below then show "-", which keeps
    // "unknown" apart from a count of 0.
    if (!m_datesUseCase)
        return std::nullopt;
    return m_datesUseCase->casesSince();
}

QString AreaDetailsController::totalCases() const
{
    const auto since = casesSince();
    return since ? caseCountText(since->casesMar2020) : QStringLiteral("-");
}

QString AreaDetailsController::totalShare() const
{
    const auto since = casesSince();
    // The share can be missing while the count is known, so it is tested separately.
    return since && since->proportionMar2020 ? percentFormat().text(*since->proportionMar2020) : QStringLiteral("-");
}

QString AreaDetailsController::juneCases() const
{
    const auto since = casesSince();
    return since ? caseCountText(since->casesJun2021) : QStringLiteral("-");
}

QString AreaDetailsController::juneShare() const
{
    const auto since = casesSince();
    return since && since->proportionJun2021 ? percentFormat().text(*since->proportionJun2021) : QStringLiteral("-");
}

std::string AreaDetailsController::csv() const
{
    std::ostringstream out;
    if (m_datesUseCase)
        exporter::writeAreaSeries(out, m_datesUseCase->dateSeries(), m_datesUseCase->casesSince());
    else
        exporter::writeAreaSeries(out, {}, std::nullopt);
    return out.str();
}

QString AreaDetailsController::exportCsv(const QUrl &file) const
{
    return saveTextFile(file, csv());
}

QUrl AreaDetailsController::suggestedExportFile() const
{
    return ui::suggestedExportFile(m_area.areaId() + QLatin1Char('-') + m_area.name());
}

QString AreaDetailsController::copyDay(int index) const
{
    const auto &days = m_chartSeries.days();
    // With 3 days, 0 to 2 are accepted, while -1 and 3 give an empty string.
    if (index < 0 || std::size_t(index) >= days.size())
        return {};
    const series::DateCaseValue &day = days[std::size_t(index)];
    const QString ages = ages::summaryText(m_ageOptions ? m_ageOptions->options() : ages::AgeOptionList{});
    // Headings and values are matched by position, seven of each, so a new column must go into
    // both lists at the same place.
    return copyRowWithHeader(
        {tr("Area"), tr("Code"), tr("Ages"), tr("Date"), tr("Day"), tr("7 Day"), tr("7 Day / 100,000")},
        {title(), areaCode(), ages, QString::fromStdString(day.date), countText(day.cases),
         countText(day.lastWeekCases), rateText(day.lastWeekCaseRate)});
}

} // namespace tessaly::ui
