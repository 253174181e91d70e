// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "stats/weekhistory.h"
#include "ui/mapscale.h"
#include "ui/serieschart.h"

#include <QColor>
#include <QObject>
#include <QQmlParserStatus>
#include <QStringList>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <string>
#include <vector>

namespace tessaly::map {
class HexLayout;
}
namespace tessaly::stats {
class WeekHistoryService;
}
namespace tessaly::ages {
class AgeOptions;
}

namespace tessaly::ui {

class AppServices;
class AreaListController;

// What the map says of a week's figure: "182 per 100,000, down 9 %", "no rate", "no data"; growth
// from a week without cases is "up from no cases".
QString weekFigureText(const stats::WeekFigure &figure);

// England's figure for the newest week of the chosen age bands, for the list's header: the same
// history the map reads, followed through imports. Lives on the main thread.
class EnglandWeek : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    // "England, 2021-07-29 to 2021-08-04: 531 per 100,000, down 20 %", or empty without figures.
    Q_PROPERTY(QString text READ text NOTIFY textChanged)

public:
    explicit EnglandWeek(QObject *parent = nullptr) : QObject(parent) {}
    void classBegin() override {}
    void componentComplete() override;
    void start(AppServices &services);
    QString text() const { return m_text; }

Q_SIGNALS:
    void textChanged();

private:
    void update();

    stats::WeekHistoryService *m_service = nullptr;
    ages::AgeOptions *m_ageOptions = nullptr;
    QString m_text;
};

// England's seven-day rate per 100,000 on each day of an area's chart series, from the same
// history as the map, for the chart's England line. Empty while the history is not read for the
// chosen age bands. Lives on the main thread.
class EnglandRates : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    // The days to give England's rate for.
    Q_PROPERTY(tessaly::ui::ChartSeries series READ series WRITE setSeries NOTIFY seriesChanged)
    // One rate per day of `series`, NaN where England has none; empty while not known.
    Q_PROPERTY(QList<double> rates READ rates NOTIFY ratesChanged)

public:
    explicit EnglandRates(QObject *parent = nullptr) : QObject(parent) {}
    void classBegin() override {}
    void componentComplete() override;
    void start(AppServices &services);
    ChartSeries series() const { return m_series; }
    void setSeries(const ChartSeries &series);
    QList<double> rates() const { return m_rates; }

Q_SIGNALS:
    void seriesChanged();
    void ratesChanged();

private:
    void takeHistory();
    void update();

    stats::WeekHistoryService *m_service = nullptr;
    ages::AgeOptions *m_ageOptions = nullptr;
    // The history last published, and the bands it was read for.
    std::shared_ptr<const stats::WeekHistory> m_history;
    std::vector<std::string> m_historyAges;
    ChartSeries m_series;
    QList<double> m_rates;
};

// The state behind the map: every hexagon's figure for the chosen week and age bands, the weeks
// of the whole history, the colour scale and its legend, and England's figure as the yardstick.
// Weeks are the seven calendar days ending on the newest date and every seventh day before it.
// Lives on the main thread; the history is read on the database worker and followed through
// imports.
class MapController : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    // The last day of every whole week, oldest first.
    Q_PROPERTY(QStringList weekEndings READ weekEndings NOTIFY historyChanged)
    // Into weekEndings; -1 while there is none. Follows the newest week while it is chosen.
    Q_PROPERTY(int weekIndex READ weekIndex WRITE setWeekIndex NOTIFY weekChanged)
    // "2021-01-04 to 2021-01-10", or empty.
    Q_PROPERTY(QString weekText READ weekText NOTIFY weekChanged)
    Q_PROPERTY(bool colourByGrowth READ colourByGrowth WRITE setColourByGrowth NOTIFY scaleChanged)
    // One entry per step of the scale: {colour, label}.
    Q_PROPERTY(QVariantList legend READ legend NOTIFY scaleChanged)
    // "England: 182 per 100,000, up 12 %", or empty without figures.
    Q_PROPERTY(QString englandText READ englandText NOTIFY weekChanged)
    // Where England's value lies on the legend, 0 to 1; -1 without one.
    Q_PROPERTY(double englandPosition READ englandPosition NOTIFY weekChanged)
    // "Not on the map: …" naming the stored areas no hexagon shows; empty when every area is shown.
    Q_PROPERTY(QString notOnMapText READ notOnMapText NOTIFY historyChanged)
    // True until the first history is read, and while a newer one is being read.
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(int hexCount READ hexCount CONSTANT)
    // The list screen whose search and checked areas the map marks; none marks nothing.
    Q_PROPERTY(tessaly::ui::AreaListController *list READ list WRITE setList NOTIFY listChanged)
    // True while the list's search text narrows the list: the hexagons it matches are highlighted,
    // the others dimmed.
    Q_PROPERTY(bool searchActive READ searchActive NOTIFY marksChanged)

public:
    explicit MapController(QObject *parent = nullptr);
    MapController(AppServices &services, QObject *parent = nullptr);
    ~MapController() override;

    void classBegin() override {}
    void componentComplete() override;

    QStringList weekEndings() const { return m_weekEndings; }
    int weekIndex() const { return m_weekIndex; }
    void setWeekIndex(int index);
    QString weekText() const;
    bool colourByGrowth() const { return m_colourByGrowth; }
    void setColourByGrowth(bool byGrowth);
    QVariantList legend() const;
    QString englandText() const;
    double englandPosition() const;
    QString notOnMapText() const { return m_notOnMapText; }
    bool loading() const;
    int hexCount() const;
    AreaListController *list() const { return m_list; }
    void setList(AreaListController *list);
    bool searchActive() const { return m_searchActive; }
    // Whether the search matches the area of a hexagon (always while no search is active), and
    // whether that area is checked for the comparison.
    bool hexMatched(int index) const
    {
        return !m_searchActive || (index >= 0 && index < int(m_matched.size()) && m_matched[std::size_t(index)]);
    }
    bool hexChecked(int index) const
    {
        return index >= 0 && index < int(m_checked.size()) && m_checked[std::size_t(index)];
    }
    // The first hexagon that shows `areaCode`, or -1.
    Q_INVOKABLE int hexOfArea(const QString &areaCode) const;

    // Moves the week by `delta`, kept within the history.
    Q_INVOKABLE void stepWeek(int delta);
    // The chosen week as tessaly-export --week-ending writes it: every area's cases, rate and growth,
    // then England's. Empty without a week.
    std::string weekCsv() const;
    // Writes weekCsv() to `file`; returns the error text, or empty on success.
    Q_INVOKABLE QString exportCsv(const QUrl &file) const;
    // A file name in the home folder for the chosen week's export.
    Q_INVOKABLE QUrl suggestedExportFile() const;
    // The area a hexagon shows, its name, and what a screen reader says of it:
    // "Leeds, 182 per 100,000, down 12 %".
    Q_INVOKABLE QString hexAreaCode(int index) const;
    Q_INVOKABLE QString hexName(int index) const;
    Q_INVOKABLE QString hexDescription(int index) const;
    // The pointer's tool tip: the name with the area's code, the figure, and the week.
    Q_INVOKABLE QString hexToolTip(int index) const;
    // The fill of a hexagon; invalid for no data (no rows in the week, or no rate).
    QColor hexColour(int index) const
    {
        return index >= 0 && index < int(m_colours.size()) ? m_colours[std::size_t(index)] : QColor();
    }
    // The figure a hexagon shows for the chosen week; empty when the store has no such area.
    stats::WeekFigure hexFigure(int index) const;
    const map::HexLayout &layout() const;

Q_SIGNALS:
    void historyChanged();
    void weekChanged();
    void scaleChanged();
    void loadingChanged();
    // The hexagons' colours changed (new week, bands, scale or history).
    void coloursChanged();
    void listChanged();
    // The search's matches or the checked areas changed.
    void marksChanged();

private:
    void start(AppServices &services);
    void takeHistory();
    void recompute();
    void scheduleMarks();
    void updateMarks();
    // The hexagons that show `areaCode` (two for a merged pair), in layout order.
    const std::vector<int> &hexesOf(const QString &areaCode) const;

    stats::WeekHistoryService *m_service = nullptr;
    ages::AgeOptions *m_ageOptions = nullptr;
    std::shared_ptr<const stats::WeekHistory> m_history;
    // Per hexagon: the index of its area in the history, or -1.
    std::vector<int> m_areaOfHex;
    QStringList m_weekEndings;
    int m_weekIndex = -1;
    bool m_colourByGrowth = false;
    MapScale m_scale = MapScale::rates();
    std::vector<stats::WeekFigure> m_figures; // per area of the history
    stats::WeekFigure m_england;
    std::vector<QColor> m_colours; // per hexagon
    QString m_notOnMapText;
    AreaListController *m_list = nullptr;
    bool m_searchActive = false;
    bool m_marksScheduled = false;
    std::vector<char> m_matched; // per hexagon
    std::vector<char> m_checked; // per hexagon
};

} // namespace tessaly::ui
