// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/comparecontroller.h"

#include "csvexport/seriesexport.h"
#include "series/comparisonusecase.h"
#include "store/databaseworker.h"
#include "ui/appservices.h"
#include "ui/casecounttext.h"
#include "ui/exportfile.h"
#include "ui/numberformat.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QQmlEngine>

#include <algorithm>

#include <sstream>

namespace tessaly::ui {

// Publishes the comparison of several areas to QML as table rows, a chart series and an error
// text. A choice of areas or ages reaches query(), which hands both to the use case, and the use
// case's signals lead back to showComparison(), which refills the series and the rows before it
// notifies. Nothing is read until start() has made the use case and activate() has then run with
// age options set. The export and copy methods read that same published state, so they match what
// is shown.
ComparedAreasModel::ComparedAreasModel(QObject *parent) : KeyedListModel(parent) {}

void ComparedAreasModel::setAreas(std::vector<series::ComparedArea> areas)
{
    // Rows are matched by area id, so an id may stand in the list only once.
    replaceRows(
        m_areas, std::move(areas),
        [](const series::ComparedArea &compared) -> const std::string & { return compared.area.id; }, Reorder::Layout);
}

int ComparedAreasModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_areas.size());
}

QVariant ComparedAreasModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const series::ComparedArea &compared = m_areas[std::size_t(index.row())];
    // Two values can be absent here: the whole casesSince record, and the proportion inside it.
    // Each shows as "-", so the share needs both checks before it is read.
    const auto &since = compared.casesSince;
    switch (role) {
    case Qt::DisplayRole:
    case NameRole:
        return QString::fromStdString(compared.area.name);
    case AreaIdRole:
        return QString::fromStdString(compared.area.id);
    case LineRole:
        return index.row();
    case RateTextRole:
        return rateText(compared.area.lastWeekCaseRate);
    case GrowthTextRole:
        return growthText(compared.area.lastWeekCaseGrowth);
    case JuneCasesRole:
        return since ? caseCountText(since->casesJun2021) : QStringLiteral("-");
    case JuneShareRole:
        return since && since->proportionJun2021 ? percentFormat().text(*since->proportionJun2021)
                                                 : QStringLiteral("-");
    case HasRatesRole:
        // One day with a rate is enough; an empty series gives false.
        return std::any_of(compared.series.begin(), compared.series.end(),
                           [](const series::DateCaseValue &day) { return day.lastWeekCaseRate.has_value(); });
    default:
        return {};
    }
}

QHash<int, QByteArray> ComparedAreasModel::roleNames() const
{
    return {{NameRole, "name"},           {AreaIdRole, "areaId"},         {LineRole, "line"},
            {RateTextRole, "rateText"},   {GrowthTextRole, "growthText"}, {JuneCasesRole, "juneCases"},
            {JuneShareRole, "juneShare"}, {HasRatesRole, "hasRates"}};
}

CompareController::CompareController(QObject *parent) : QObject(parent), m_areas(new ComparedAreasModel(this)) {}

CompareController::CompareController(AppServices &services, QStringList areaCodes, ages::AgeOptions &ageOptions,
                                     QObject *parent)
    : CompareController(parent)
{
    // The setters run before start(), while there is no use case, so they only store the choice.
    // The first read waits for activate().
    setAreaCodes(areaCodes);
    setAgeOptions(&ageOptions);
    start(services);
}

CompareController::~CompareController()
{
    // The lambda on this connection writes m_ages and calls query(). QObject's own destructor
    // would drop the connection only after those members are gone.
    disconnect(m_agesConnection);
    // The comparison is cut off from the worker before the rows it feeds go away.
    m_useCase.reset();
}

void CompareController::componentComplete()
{
    // The constructor that takes the services has already called start(); a second use case would
    // replace the first and lose its query.
    if (m_useCase)
        return;
    start(AppServices::ofQmlObject(this));
}

void CompareController::start(AppServices &services)
{
    m_useCase = std::make_unique<series::ComparisonUseCase>(services.databaseWorker());
    connect(m_useCase.get(), &series::ComparisonUseCase::comparisonChanged, this, &CompareController::showComparison);
    // The first update makes the controller ready even if showComparison() has not run. Later
    // updates do nothing here, as changed content comes through the other signal.
    connect(m_useCase.get(), &series::ComparisonUseCase::comparisonUpdated, this, [this] {
        if (!m_ready) {
            m_ready = true;
            Q_EMIT comparisonChanged();
        }
    });
}

void CompareController::setAreaCodes(const QStringList &codes)
{
    if (codes == m_areaCodes)
        return;
    m_areaCodes = codes;
    Q_EMIT areaCodesChanged();
    query();
}

void CompareController::setAgeOptions(ages::AgeOptions *options)
{
    if (options == m_ageOptions)
        return;
    // The former options must stop driving this comparison before the pointer changes. Before the
    // first activation the connection is empty and this does nothing.
    disconnect(m_agesConnection);
    m_ageOptions = options;
    Q_EMIT ageOptionsChanged();
    // Follows the new options and reads again at once. With null options activate() returns early,
    // and m_ages keeps the last bands.
    if (m_active)
        activate();
}

void CompareController::activate()
{
    // A call that comes too early is not remembered: m_active stays false, so activate() has to be
    // called again once both are there.
    if (!m_useCase || !m_ageOptions)
        return;
    // Must be set before onAges() runs below, because query() returns at once while it is false.
    m_active = true;
    // Reads the comparison for the current choice now and for every new one before it is stored.
    const auto onAges = [this](const ages::AgeOptionList &options) {
        // Takes the ages from the signal's argument, since m_ageOptions->options() still holds the
        // former choice when the signal comes.
        m_ages = ages::enabledAges(options);
        query();
    };
    // activate() runs each time the page is shown; without this every visit would add a connection
    // and each age change would query several times.
    disconnect(m_agesConnection);
    m_agesConnection = connect(m_ageOptions, &ages::AgeOptions::optionsAboutToChange, this, onAges);
    onAges(m_ageOptions->options());
}

void CompareController::query()
{
    if (!m_useCase || !m_active)
        return;
    std::vector<std::string> codes;
    codes.reserve(std::size_t(m_areaCodes.size()));
    for (const QString &code : m_areaCodes)
        codes.push_back(code.toStdString());
    // The codes are built afresh and moved, while m_ages is kept for the next query, which may
    // come from a change of areas alone.
    m_useCase->setQuery(std::move(codes), m_ages);
}

const std::optional<series::Comparison> &CompareController::comparison() const
{
    // Static, because the method returns a reference that has to outlive the call.
    static const std::optional<series::Comparison> none;
    return m_useCase ? m_useCase->comparison() : none;
}

void CompareController::showComparison()
{
    // Series, rows and ready flag are all set before the one signal, so bindings that read several
    // of them see the same comparison. An absent comparison empties both chart and table.
    const auto &compared = comparison();
    m_series = compared ? CompareSeries(makeCompareData(*compared)) : CompareSeries();
    m_areas->setAreas(compared ? compared->areas : std::vector<series::ComparedArea>{});
    m_ready = true;
    Q_EMIT comparisonChanged();
}

QString CompareController::errorText() const
{
    if (!m_useCase || !m_useCase->error())
        return {};
    using Kind = series::ComparisonError::Kind;
    const series::ComparisonError &error = *m_useCase->error();
    switch (error.kind) {
    case Kind::NoAreas:
        return tr("No area is checked. Check the areas to compare on the list.");
    case Kind::TooManyAreas:
        return tr("At most %1 areas can be compared.").arg(series::kMaxComparedAreas);
    case Kind::RepeatedArea:
        return tr("The area %1 is checked twice.").arg(QString::fromStdString(error.areaCode));
    case Kind::UnknownArea:
        return tr("The store holds no area with the code %1.").arg(QString::fromStdString(error.areaCode));
    }
    // Reached only by a kind without a case above, which then shows no text.
    return {};
}

std::string CompareController::csv() const
{
    std::ostringstream out;
    const auto &compared = comparison();
    exporter::writeComparison(out, compared ? *compared : series::Comparison{});
    return out.str();
}

} // namespace tessaly::ui

namespace tessaly::ui {

QString CompareController::exportCsv(const QUrl &file) const
{
    return saveTextFile(file, csv());
}

QUrl CompareController::suggestedExportFile() const
{
    // Codes "A1" and "B2" give "compare-A1-B2". The ui:: is needed because this method hides the
    // free function of the same name.
    return ui::suggestedExportFile(QStringLiteral("compare-") + m_areaCodes.join(QLatin1Char('-')));
}

QString CompareController::copyRow(int row) const
{
    if (row < 0 || row >= m_areas->rowCount())
        return {};
    const QModelIndex index = m_areas->index(row);
    QStringList fields;
    // The order of these roles must match the headings below, since fields and headings are paired
    // by position only.
    for (const int role :
         {ComparedAreasModel::NameRole, ComparedAreasModel::RateTextRole, ComparedAreasModel::GrowthTextRole,
          ComparedAreasModel::JuneCasesRole, ComparedAreasModel::JuneShareRole})
        fields.append(m_areas->data(index, role).toString());
    return copyRowWithHeader({tr("Area"), tr("Last week cases / 100,000"), tr("%age growth in last week"),
                              tr("Cases since June 2021"), tr("%age of pop")},
                             fields);
}

QString CompareController::copyDay(int index) const
{
    if (index < 0 || index >= m_series.count())
        return {};
    const CompareData &data = m_series.data();
    QStringList header{tr("Date")};
    QStringList fields{QString::fromStdString(data.axis[std::size_t(index)].date)};
    // Each line adds one heading and one field, which keeps the two lists equally long. It relies
    // on every line having a rate entry, possibly absent, for each day of the axis.
    for (const CompareLine &line : data.lines) {
        header.append(QString::fromStdString(line.name));
        fields.append(rateText(line.rates[std::size_t(index)]));
    }
    return copyRowWithHeader(header, fields);
}

} // namespace tessaly::ui
