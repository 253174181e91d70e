// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/mapcontroller.h"

#include "ages/ageoptions.h"
#include "csvexport/exportcsv.h"
#include "map/hexlayout.h"
#include "stats/weekhistoryservice.h"
#include "ui/appservices.h"
#include "ui/arealistcontroller.h"
#include "ui/exportfile.h"
#include "ui/numberformat.h"

#include <QDate>
#include <QHash>
#include <QQmlEngine>

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>

namespace tessaly::ui {

namespace {

// Keeps the shared week history on the bands of the shared age choice, for as long as `context`
// lives.
void followAgeChoice(QObject &context, stats::WeekHistoryService &service, ages::AgeOptions &options)
{
    // `context` as receiver ends the connection with it. The lambda holds references, so the
    // service and the options must outlive `context`.
    QObject::connect(&options, &ages::AgeOptions::optionsChanged, &context,
                     [&service, &options] { service.setAges(options.enabledAges()); });
    // The signal reports later changes only, so the present bands are handed over at once.
    service.setAges(options.enabledAges());
}

} // namespace

// Every hexagon gets an invalid colour from the start, so the colours match the layout in number
// before any history is there.
MapController::MapController(QObject *parent) : QObject(parent), m_colours(std::size_t(hexCount())) {}

MapController::MapController(AppServices &services, QObject *parent) : MapController(parent)
{
    start(services);
}

MapController::~MapController() = default;

void MapController::componentComplete()
{
    // A controller built with its services has already started. Starting twice would double the
    // connections.
    if (m_service)
        return;
    start(AppServices::ofQmlObject(this));
}

void MapController::start(AppServices &services)
{
    m_service = &services.weekHistory();
    m_ageOptions = &services.ageOptions();
    // Connected before followAgeChoice(), so that whatever setting the bands triggers in the
    // service is heard.
    connect(m_service, &stats::WeekHistoryService::historyChanged, this, &MapController::takeHistory);
    connect(m_service, &stats::WeekHistoryService::readingChanged, this, &MapController::loadingChanged);
    followAgeChoice(*this, *m_service, *m_ageOptions);
    // Another screen may have read it already.
    if (m_service->history() && m_service->ages() == m_ageOptions->enabledAges())
        takeHistory();
}

const map::HexLayout &MapController::layout() const
{
    return map::HexLayout::england();
}

int MapController::hexCount() const
{
    return int(layout().hexes().size());
}

bool MapController::loading() const
{
    // Before the first history this is true even if the service is idle.
    return !m_history || (m_service && m_service->isReading());
}

void MapController::takeHistory()
{
    // Both values must be taken before the week list is rebuilt below. With ten weeks, index 9
    // follows the newest week into the new history, while index 4 is remembered by its date, since
    // its index may shift.
    const bool followNewest = m_weekIndex < 0 || m_weekIndex == int(m_weekEndings.size()) - 1;
    const QString chosen = m_weekIndex >= 0 ? m_weekEndings[m_weekIndex] : QString();
    m_history = m_service->history();
    if (!m_history)
        return;

    // Which area each hexagon shows, and which stored areas none shows.
    const auto &areas = m_history->areas();
    std::vector<std::pair<QString, int>> indexOfCode;
    QStringList codes;
    for (int i = 0; i < int(areas.size()); ++i) {
        codes << QString::fromStdString(areas[std::size_t(i)].code);
        indexOfCode.emplace_back(codes.back(), i);
    }
    std::sort(indexOfCode.begin(), indexOfCode.end());
    // Each entry is an index into the history's areas, or -1 for a hexagon whose area is not
    // stored. hexFigure() uses the same index for the figures.
    m_areaOfHex.assign(layout().hexes().size(), -1);
    for (std::size_t h = 0; h < layout().hexes().size(); ++h) {
        const QString &code = layout().hexes()[h].areaCode;
        // Pairs sort by code, then index, so searching with -1 lands just before any real index of
        // that code. Among (A, 3) and (B, 0), looking for (B, -1) finds (B, 0). A code that is not
        // there lands on the next greater one or the end, hence the test that follows.
        const auto it = std::lower_bound(indexOfCode.begin(), indexOfCode.end(), std::make_pair(code, -1));
        if (it != indexOfCode.end() && it->first == code)
            m_areaOfHex[h] = it->second;
    }
    QStringList missing;
    for (const QString &code : layout().areasNotOnMap(codes)) {
        // Relies on areasNotOnMap() returning codes out of the list it was given, so that each one
        // is found.
        const auto it = std::lower_bound(indexOfCode.begin(), indexOfCode.end(), std::make_pair(code, -1));
        const std::string &name = areas[std::size_t(it->second)].name;
        missing << (name.empty() ? code : QString::fromStdString(name));
    }
    m_notOnMapText = missing.isEmpty() ? QString() : tr("Not on the map: %1").arg(missing.join(QStringLiteral(", ")));

    m_weekEndings.clear();
    if (const auto newest = m_history->newestDate()) {
        for (const std::string &ending : m_history->weekEndings(*newest))
            m_weekEndings << QString::fromStdString(ending);
    }
    // The newest week is the default, and -1 if there are no weeks. A chosen date that the new
    // history lacks also falls back to the newest.
    int index = int(m_weekEndings.size()) - 1;
    if (!followNewest && m_weekEndings.contains(chosen))
        index = int(m_weekEndings.indexOf(chosen));
    m_weekIndex = index;
    Q_EMIT historyChanged();
    Q_EMIT loadingChanged();
    // weekChanged() follows recompute(), so whoever reads the week's texts in answer to it gets
    // the new figures.
    recompute();
    Q_EMIT weekChanged();
}

void MapController::setWeekIndex(int index)
{
    // Without weeks the upper bound below would be -1, under the lower bound of 0, which
    // std::clamp does not allow.
    if (m_weekEndings.isEmpty())
        return;
    // Out-of-range values stop at the ends, which stepWeek() uses: with 12 weeks, a step of 5 from
    // index 9 gives 11.
    index = std::clamp(index, 0, int(m_weekEndings.size()) - 1);
    if (index == m_weekIndex)
        return;
    m_weekIndex = index;
    recompute();
    Q_EMIT weekChanged();
}

void MapController::stepWeek(int delta)
{
    setWeekIndex(m_weekIndex + delta);
}

void MapController::setList(AreaListController *list)
{
    if (list == m_list)
        return;
    // The list, its rows and its checks are separate senders, so each is disconnected. Otherwise
    // the old list would go on scheduling marks.
    if (m_list) {
        disconnect(m_list, nullptr, this, nullptr);
        disconnect(m_list->areas(), nullptr, this, nullptr);
        disconnect(m_list->checked(), nullptr, this, nullptr);
    }
    m_list = list;
    if (m_list) {
        // Its rows and checks go with it, and their connections with them.
        connect(m_list, &QObject::destroyed, this, [this] {
            // Cleared before updateMarks(), which would otherwise read from a list that is being
            // destroyed. With no list, all marks come out empty.
            m_list = nullptr;
            Q_EMIT listChanged();
            updateMarks();
        });
        // The list's rows are the search's matches: the map follows them rather than matching
        // names again by a rule of its own.
        connect(m_list, &AreaListController::searchStringChanged, this, &MapController::scheduleMarks);
        // Moves need no connection, because the marks depend on which areas are in the rows and
        // not on their order.
        AreaListModel *rows = m_list->areas();
        connect(rows, &QAbstractItemModel::modelReset, this, &MapController::scheduleMarks);
        connect(rows, &QAbstractItemModel::rowsInserted, this, &MapController::scheduleMarks);
        connect(rows, &QAbstractItemModel::rowsRemoved, this, &MapController::scheduleMarks);
        connect(m_list->checked(), &CheckedAreas::codesChanged, this, &MapController::scheduleMarks);
    }
    Q_EMIT listChanged();
    updateMarks();
}

void MapController::scheduleMarks()
{
    // Rows arrive one insert at a time while a search fills the list: the marks are worked out
    // once, after them.
    if (m_marksScheduled)
        return;
    // The queued call runs once control is back in the event loop. If 300 rows are inserted before
    // that, the first schedules the update and the other 299 return early.
    m_marksScheduled = true;
    QMetaObject::invokeMethod(this, &MapController::updateMarks, Qt::QueuedConnection);
}

void MapController::updateMarks()
{
    // Reset first, so that a change arriving from here on schedules a new update. setList() calls
    // this directly, so a queued call may still follow; it finds nothing changed and stops at the
    // comparison below.
    m_marksScheduled = false;
    const std::size_t count = layout().hexes().size();
    std::vector<char> matched(count, 0);
    std::vector<char> checked(count, 0);
    bool searchActive = false;
    if (m_list) {
        // A search of blanks counts as none. Without a search no hexagon is marked as matched, so
        // the flag is needed to tell "no search" from "a search that matches nothing".
        searchActive = !m_list->searchString().trimmed().isEmpty();
        if (searchActive) {
            for (const stats::Area &area : m_list->areas()->rows()) {
                for (const int hex : hexesOf(QString::fromStdString(area.id)))
                    matched[std::size_t(hex)] = 1;
            }
        }
        for (const QString &code : m_list->checked()->codes()) {
            for (const int hex : hexesOf(code))
                checked[std::size_t(hex)] = 1;
        }
    }
    // Nothing is announced if the marks come out as before, for example when rows are replaced by
    // the same areas.
    if (searchActive == m_searchActive && matched == m_matched && checked == m_checked)
        return;
    m_searchActive = searchActive;
    m_matched = std::move(matched);
    m_checked = std::move(checked);
    Q_EMIT marksChanged();
}

const std::vector<int> &MapController::hexesOf(const QString &areaCode) const
{
    // Built at the first call and shared by all controllers, which is possible because the layout
    // is the same for each. Indices are added in rising order, and the table never changes
    // afterwards, so the returned references stay valid.
    static const QHash<QString, std::vector<int>> byArea = [] {
        QHash<QString, std::vector<int>> result;
        const auto &hexes = map::HexLayout::england().hexes();
        for (std::size_t i = 0; i < hexes.size(); ++i)
            result[hexes[i].areaCode].push_back(int(i));
        return result;
    }();
    // Static, because a reference to it is returned for codes that are not on the map.
    static const std::vector<int> none;
    const auto it = byArea.constFind(areaCode);
    return it == byArea.constEnd() ? none : *it;
}

int MapController::hexOfArea(const QString &areaCode) const
{
    const std::vector<int> &hexes = hexesOf(areaCode);
    // For an area drawn as hexagons 12 and 40 this gives 12, the lowest.
    return hexes.empty() ? -1 : hexes.front();
}

std::string MapController::weekCsv() const
{
    if (!m_history || m_weekIndex < 0)
        return {};
    std::ostringstream out;
    exporter::writeWeek(out, *m_history, m_weekEndings[m_weekIndex].toStdString());
    return out.str();
}

QString MapController::exportCsv(const QUrl &file) const
{
    if (m_weekIndex < 0)
        return tr("There is no week to export yet.");
    return saveTextFile(file, weekCsv());
}

QUrl MapController::suggestedExportFile() const
{
    // The `ui::` is needed: inside this method the bare name would find the method itself, which
    // takes no argument.
    return ui::suggestedExportFile(QStringLiteral("week-") +
                                   (m_weekIndex >= 0 ? m_weekEndings[m_weekIndex] : QString()));
}

void MapController::setColourByGrowth(bool byGrowth)
{
    if (byGrowth == m_colourByGrowth)
        return;
    // The flag and the scale change together before recompute(), which picks the figure by the
    // flag and its colour by the scale. Out of step, growth would be coloured on the steps for
    // rates.
    m_colourByGrowth = byGrowth;
    m_scale = byGrowth ? MapScale::growth() : MapScale::rates();
    Q_EMIT scaleChanged();
    recompute();
    Q_EMIT weekChanged();
}

void MapController::recompute()
{
    // Emptied first, so that with no week chosen hexFigure() returns empty figures and the
    // hexagons take the scale's colour for a missing value.
    m_figures.clear();
    m_england = {};
    if (m_history && m_weekIndex >= 0) {
        const std::string ending = m_weekEndings[m_weekIndex].toStdString();
        m_figures = m_history->figures(ending);
        m_england = m_history->england(ending);
    }
    m_colours.assign(layout().hexes().size(), QColor());
    for (std::size_t h = 0; h < m_colours.size(); ++h) {
        const stats::WeekFigure figure = hexFigure(int(h));
        m_colours[h] = m_scale.colourOf(m_colourByGrowth ? figure.growth : figure.rate);
    }
    Q_EMIT coloursChanged();
}

stats::WeekFigure MapController::hexFigure(int index) const
{
    // Covers an index off the map, a hexagon whose area is not stored and the time without
    // figures. The range is that of m_areaOfHex, which takeHistory() fills, and not that of the
    // layout.
    if (index < 0 || index >= int(m_areaOfHex.size()) || m_areaOfHex[std::size_t(index)] < 0 || m_figures.empty())
        return {};
    // Goes from hexagon to area to figure: if hexagon 7 shows area 31, its figure is
    // m_figures[31]. This needs the figures in the order of the history's areas.
    return m_figures[std::size_t(m_areaOfHex[std::size_t(index)])];
}

QString MapController::weekText() const
{
    if (m_weekIndex < 0)
        return {};
    const QDate end = QDate::fromString(m_weekEndings[m_weekIndex], Qt::ISODate);
    // Both days are included, so seven days need an offset of six: a week ending on the 11th
    // starts on the 5th.
    return tr("%1 to %2").arg(end.addDays(-6).toString(Qt::ISODate), end.toString(Qt::ISODate));
}

QVariantList MapController::legend() const
{
    QVariantList steps;
    for (const auto &step : m_scale.steps())
        steps << QVariantMap{{QStringLiteral("colour"), step.colour}, {QStringLiteral("label"), step.label}};
    return steps;
}

QString weekFigureText(const stats::WeekFigure &figure)
{
    // Without cases the text ends here, whatever the rate or growth may hold.
    if (!figure.cases)
        return MapController::tr("no data");
    QString text =
        figure.rate ? MapController::tr("%1 per 100,000").arg(rateText(figure.rate)) : MapController::tr("no rate");
    // Growth is a fraction: 0.12 reads as up 12 % and -0.12 as down 12 %, the sign going into the
    // wording. Infinite growth has no percentage and is told in words. 0.004 is 0.4 %, rounds to 0
    // and reads as no change. Missing growth adds nothing.
    if (figure.growth) {
        const double growth = *figure.growth;
        if (std::isinf(growth))
            text += MapController::tr(", up from no cases");
        else if (std::round(growth * 100) == 0)
            text += MapController::tr(", no change");
        else
            text += (growth > 0 ? MapController::tr(", up %1 %") : MapController::tr(", down %1 %"))
                        .arg(rateText(std::abs(growth) * 100));
    }
    return text;
}

QString MapController::englandText() const
{
    if (!m_england.cases)
        return {};
    return tr("England: %1").arg(weekFigureText(m_england));
}

double MapController::englandPosition() const
{
    // -1 stands for no position, when England's figure is missing or the scale gives none for it.
    return m_scale.position(m_colourByGrowth ? m_england.growth : m_england.rate).value_or(-1.0);
}

QString MapController::hexAreaCode(int index) const
{
    if (index < 0 || index >= hexCount())
        return {};
    return layout().hexes()[std::size_t(index)].areaCode;
}

QString MapController::hexName(int index) const
{
    if (index < 0 || index >= hexCount())
        return {};
    // The stored name goes first, so both hexagons of a merged pair carry the name of their area.
    // The layout's district name serves until a history is there, and for areas that are not
    // stored or have no name.
    if (m_history && m_areaOfHex[std::size_t(index)] >= 0) {
        const std::string &name = m_history->areas()[std::size_t(m_areaOfHex[std::size_t(index)])].name;
        if (!name.empty())
            return QString::fromStdString(name);
    }
    return layout().hexes()[std::size_t(index)].districtName;
}

QString MapController::hexDescription(int index) const
{
    if (index < 0 || index >= hexCount())
        return {};
    // Both texts go into one arg() call, which fills the places in a single pass, so a percent
    // sign in the figure text is not taken for a place marker.
    return tr("%1, %2").arg(hexName(index), weekFigureText(hexFigure(index)));
}

QString MapController::hexToolTip(int index) const
{
    if (index < 0 || index >= hexCount())
        return {};
    QString text = tr("%1 (%2)\n%3").arg(hexName(index), hexAreaCode(index), weekFigureText(hexFigure(index)));
    if (m_weekIndex >= 0)
        text += tr("\nWeek %1").arg(weekText());
    return text;
}

void EnglandWeek::componentComplete()
{
    if (!m_service)
        start(AppServices::ofQmlObject(this));
}

void EnglandWeek::start(AppServices &services)
{
    m_service = &services.weekHistory();
    m_ageOptions = &services.ageOptions();
    connect(m_service, &stats::WeekHistoryService::historyChanged, this, &EnglandWeek::update);
    followAgeChoice(*this, *m_service, *m_ageOptions);
    // Called directly as well, since a history read earlier for another screen may not be
    // announced again.
    update();
}

void EnglandWeek::update()
{
    QString text;
    const auto history = m_service->history();
    // While another choice of bands is being read, the history still held may be for the old ones.
    // The text is then empty instead of showing figures for the wrong ages.
    if (history && m_service->ages() == m_ageOptions->enabledAges()) {
        if (const auto newest = history->newestDate()) {
            const stats::WeekFigure england = history->england(*newest);
            if (england.cases) {
                const QDate end = QDate::fromString(QString::fromStdString(*newest), Qt::ISODate);
                text =
                    MapController::tr("England, %1 to %2: %3")
                        .arg(end.addDays(-6).toString(Qt::ISODate), end.toString(Qt::ISODate), weekFigureText(england));
            }
        }
    }
    if (text != m_text) {
        m_text = text;
        Q_EMIT textChanged();
    }
}

} // namespace tessaly::ui

namespace tessaly::ui {

void EnglandRates::componentComplete()
{
    if (!m_service)
        start(AppServices::ofQmlObject(this));
}

void EnglandRates::start(AppServices &services)
{
    m_service = &services.weekHistory();
    m_ageOptions = &services.ageOptions();
    connect(m_service, &stats::WeekHistoryService::historyChanged, this, &EnglandRates::takeHistory);
    // A new band choice runs update() on the history already held. Its bands no longer match, so
    // the rates are emptied until the new history arrives.
    connect(m_ageOptions, &ages::AgeOptions::optionsChanged, this, &EnglandRates::update);
    followAgeChoice(*this, *m_service, *m_ageOptions);
    // Another screen may have read it already.
    if (m_service->history() && !m_service->isReading())
        takeHistory();
    else
        update();
}

void EnglandRates::takeHistory()
{
    // A history is published for the bands asked for last.
    m_history = m_service->history();
    // The bands are kept beside the history they belong to, since the service's own may move on
    // while this history is still held.
    m_historyAges = m_service->ages();
    update();
}

void EnglandRates::setSeries(const ChartSeries &series)
{
    if (series == m_series)
        return;
    m_series = series;
    Q_EMIT seriesChanged();
    update();
}

void EnglandRates::update()
{
    QList<double> rates;
    const auto &history = m_history;
    // Only a history of the bands the chart shows: another band choice is still being read.
    if (history && m_historyAges == m_ageOptions->enabledAges()) {
        // One value per day of the series, in the same order, so a rate and its day share an
        // index. A day without a rate becomes NaN and is not left out, as that would shift the
        // later ones.
        rates.reserve(m_series.count());
        for (const series::DateCaseValue &day : m_series.days()) {
            const std::optional<double> rate = history->england(day.date).rate;
            rates << (rate ? *rate : std::numeric_limits<double>::quiet_NaN());
        }
    }
    // NaN never equals itself: compare by presence and bits.
    const bool same = rates.size() == m_rates.size() &&
                      std::equal(rates.begin(), rates.end(), m_rates.begin(),
                                 [](double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; });
    if (same)
        return;
    m_rates = std::move(rates);
    Q_EMIT ratesChanged();
}

} // namespace tessaly::ui
