// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The chart computations and the chart items' windows, without a window on screen; the window
// export's file handling.

#include "series/ageheatmap.h"
#include "series/comparison.h"
#include "stats/distributionstats.h"
#include "ui/ageheatmapchart.h"
#include "ui/colorscale.h"
#include "ui/comparechart.h"
#include "ui/exportfile.h"
#include "ui/serieschart.h"
#include "ui/statstexts.h"

#include <QDate>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QLocale>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>

using tessaly::series::AgeHeatMap;
using tessaly::series::DateCaseValue;
using tessaly::ui::AgeHeatMapChart;
using tessaly::ui::ChartSeries;
using tessaly::ui::HeatMapValue;
using tessaly::ui::SeriesChart;

namespace {

const bool englishLocale = [] {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    return true;
}();

constexpr double inf = std::numeric_limits<double>::infinity();

// `count` consecutive days from `first`, day i with i cases and a rate of i (none every tenth day
// when `gaps`).
std::vector<DateCaseValue> days(int count, QDate first = QDate(2021, 1, 1), bool gaps = false)
{
    std::vector<DateCaseValue> out;
    for (int i = 0; i < count; ++i) {
        DateCaseValue day;
        day.date = first.addDays(i).toString(Qt::ISODate).toStdString();
        day.cases = i;
        day.lastWeekCases = 7 * i;
        if (!gaps || i % 10 != 0)
            day.lastWeekCaseRate = double(i);
        out.push_back(day);
    }
    return out;
}

// A map of `weeks` weeks of three bands, newest ending 2021-07-04 and the oldest partial (two
// days): band 0 has `week` cases and a rate of 10 × week in week `week`, band 1 no population,
// band 2 one case and a rate of 1.
AgeHeatMap heatMap(int weeks)
{
    AgeHeatMap map;
    map.ages = {"00_04", "05_09", "10_14"};
    const QDate newest(2021, 7, 4);
    for (int w = 0; w < weeks; ++w) {
        tessaly::series::AgeWeek week;
        const QDate end = newest.addDays(-7 * w);
        week.weekEnding = end.toString(Qt::ISODate).toStdString();
        week.firstDate = end.addDays(w == weeks - 1 ? -1 : -6).toString(Qt::ISODate).toStdString();
        week.cells = {{w, 10.0 * w}, {3, std::nullopt}, {1, 1.0}};
        map.weeks.push_back(week);
    }
    return map;
}

void press(QQuickItem &chart, int key)
{
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(&chart, &event);
}

TEST(ChartScales, FourRoundStepsCoverTheMaximum)
{
    struct Case {
        double maximum, step;
    };
    const Case cases[] = {{0, 1}, {-5, 1}, {inf, 1}, {7, 2}, {8, 2}, {100, 25}, {101, 50}, {0.3, 0.1}, {3999, 1000}};
    for (const Case &c : cases) {
        const auto scale = tessaly::ui::valueScale(c.maximum);
        EXPECT_DOUBLE_EQ(scale.step, c.step) << c.maximum;
        if (std::isfinite(c.maximum)) {
            EXPECT_GE(scale.top(), c.maximum) << c.maximum;
        }
    }
}

TEST(ChartScales, DateAxisMarksMondaysOrMonthStarts)
{
    const auto year = days(400);
    // Ten points a day: a label a week fits; 2021-01-04 was a Monday.
    const auto weekly = tessaly::ui::dateTicks(year, 0, 90, 10, 60);
    ASSERT_FALSE(weekly.isEmpty());
    EXPECT_DOUBLE_EQ(weekly.first().position, 35);
    EXPECT_EQ(weekly.first().label, "4 Jan");
    EXPECT_EQ(weekly.size(), 13);
    // Two points a day: a month is 61 points, too close for 90, so every second month.
    const auto monthly = tessaly::ui::dateTicks(year, 0, 400, 2, 90);
    ASSERT_GE(monthly.size(), 2);
    EXPECT_EQ(monthly[0].label, "Jan 2021");
    EXPECT_EQ(monthly[1].label, "Mar 2021");
    // A window that starts mid-month marks the next month start, at its place in the window.
    const auto shifted = tessaly::ui::dateTicks(year, 20, 60, 2, 50);
    ASSERT_FALSE(shifted.isEmpty());
    EXPECT_EQ(shifted.first().label, "Feb 2021");
    EXPECT_DOUBLE_EQ(shifted.first().position, (31 - 20 + 0.5) * 2);
    EXPECT_TRUE(tessaly::ui::dateTicks(year, 0, 0, 2, 90).isEmpty());
}

TEST(GrowthAxis, QuintilesLieOnTheHistogramsAxis)
{
    using tessaly::stats::DistributionStats;
    const std::vector<double> bounds = {0.0, 0.2, 0.5, 1.0, 1.5, 2.0, 3.0};
    const std::vector<double> values = {-0.5, -0.1, 0.1, 0.3, 0.7, 1.2, 1.7, 2.5, 3.5, inf};
    const DistributionStats stats = DistributionStats::compute(values, bounds);
    ASSERT_EQ(stats.bucketCounts.size(), 8u);
    struct Case {
        double value, position;
    };
    // Eight slots: below 0 from the minimum -0.5, six ranges, above 3 up to 4 (the maximum is
    // infinite, so the slot is as wide as the range before it).
    const Case cases[] = {{-1, 0},         {-0.5, 0},    {-0.25, 0.5 / 8}, {0, 1.0 / 8}, {0.1, 1.5 / 8},
                          {0.35, 2.5 / 8}, {3, 7.0 / 8}, {3.5, 7.5 / 8},   {inf, 1},     {100, 1}};
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(tessaly::ui::growthAxisPosition(stats.bucketCounts, stats.min, stats.max, c.value), c.position)
            << c.value;

    // All values below the first bound: one slot from the minimum to the bound.
    const DistributionStats below = DistributionStats::compute({-2, -1}, bounds);
    ASSERT_EQ(below.bucketCounts.size(), 1u);
    EXPECT_DOUBLE_EQ(tessaly::ui::growthAxisPosition(below.bucketCounts, below.min, below.max, -1), 0.5);
    // No value below 0: the empty below slot is as wide as the range after it.
    const DistributionStats above = DistributionStats::compute({0.1, 0.3}, bounds);
    EXPECT_DOUBLE_EQ(tessaly::ui::growthAxisPosition(above.bucketCounts, above.min, above.max, -0.1), 0.5 / 3);
    EXPECT_DOUBLE_EQ(tessaly::ui::growthAxisPosition({}, 0, 0, 1), 0);

    const tessaly::ui::NumberFormat percent(tessaly::ui::NumberFormat::Style::Percent, "en_GB");
    const auto texts = tessaly::ui::StatsTexts::make(stats, percent);
    EXPECT_DOUBLE_EQ(texts.buckets[0].share, 1.0) << "the largest bucket has a full bar";
    EXPECT_DOUBLE_EQ(texts.buckets[1].share, 0.5);
    EXPECT_DOUBLE_EQ(texts.quintiles.first().start, 0);
    EXPECT_DOUBLE_EQ(texts.quintiles.last().end, 1);
    for (int i = 1; i < 5; ++i)
        EXPECT_DOUBLE_EQ(texts.quintiles[i].start, texts.quintiles[i - 1].end) << "the bands meet";
}

TEST(SeriesChart, ShowsTheLastNinetyDaysAndFollowsNewDays)
{
    SeriesChart chart;
    chart.setSize({900, 200});
    chart.setSeries(ChartSeries(days(200)));
    EXPECT_EQ(chart.shownCount(), 90);
    EXPECT_EQ(chart.firstShown(), 110);

    // New days while the end is shown: the window moves with them.
    chart.setSeries(ChartSeries(days(203)));
    EXPECT_EQ(chart.firstShown(), 113);
    // Scrolled back: new days leave the window where the user put it.
    chart.setFirstShown(10);
    chart.setSeries(ChartSeries(days(205)));
    EXPECT_EQ(chart.firstShown(), 10);
    // A shorter series (another band choice) keeps the window inside it.
    chart.setFirstShown(115);
    chart.setSeries(ChartSeries(days(120)));
    EXPECT_EQ(chart.firstShown(), 30);

    chart.setWindowDays(0);
    EXPECT_EQ(chart.shownCount(), 120);
    EXPECT_EQ(chart.firstShown(), 0);
    chart.setWindowDays(30);
    EXPECT_EQ(chart.firstShown(), 90) << "a narrower window keeps the last day";
    chart.setSeries(ChartSeries());
    EXPECT_EQ(chart.shownCount(), 0);
    EXPECT_EQ(chart.indexAt(10), -1);
}

TEST(SeriesChart, PointerAndKeysPickADay)
{
    SeriesChart chart;
    chart.setSize({900, 200});
    chart.setSeries(ChartSeries(days(200, QDate(2021, 1, 1), true)));
    EXPECT_EQ(chart.indexAt(0), 110);
    EXPECT_EQ(chart.indexAt(899), 199);
    EXPECT_EQ(chart.indexAt(900), -1);

    press(chart, Qt::Key_Left);
    EXPECT_EQ(chart.currentIndex(), 199) << "the first key picks the newest shown day";
    press(chart, Qt::Key_Left);
    EXPECT_EQ(chart.currentIndex(), 198);
    EXPECT_EQ(chart.currentDate(), "2021-07-18");
    EXPECT_EQ(chart.currentCases(), "198");
    EXPECT_EQ(chart.currentWeekCases(), "1386");
    EXPECT_EQ(chart.currentRate(), "198");
    EXPECT_DOUBLE_EQ(chart.currentX(), (198 - 110 + 0.5) * 10);
    chart.setCurrentIndex(190);
    EXPECT_EQ(chart.currentRate(), "-") << "a day without a rate";

    press(chart, Qt::Key_Home);
    EXPECT_EQ(chart.currentIndex(), 0);
    EXPECT_EQ(chart.firstShown(), 0) << "the window follows the picked day";
    press(chart, Qt::Key_PageDown);
    EXPECT_EQ(chart.currentIndex(), 89);
    press(chart, Qt::Key_Right);
    EXPECT_EQ(chart.firstShown(), 1);
    press(chart, Qt::Key_End);
    EXPECT_EQ(chart.currentIndex(), 199);
    EXPECT_EQ(chart.firstShown(), 110);
    press(chart, Qt::Key_Escape);
    EXPECT_EQ(chart.currentIndex(), -1);
    EXPECT_EQ(chart.currentDate(), "");
}

TEST(SeriesChart, NoRateLineWithoutAPopulation)
{
    auto noRates = days(30);
    for (auto &day : noRates)
        day.lastWeekCaseRate.reset();
    SeriesChart chart;
    chart.setSize({300, 200});
    chart.setSeries(ChartSeries(noRates));
    EXPECT_FALSE(chart.hasRates());
    EXPECT_TRUE(chart.rateTickList().isEmpty());
    EXPECT_EQ(chart.caseTickList().size(), 5);
    chart.setSeries(ChartSeries(days(30)));
    EXPECT_TRUE(chart.hasRates());
    EXPECT_EQ(chart.rateTickList().size(), 5);
}

// Whether any pixel of `image` has `color`, give or take the blending of a line's edges.
bool hasColor(const QImage &image, const QColor &color)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (std::abs(pixel.red() - color.red()) + std::abs(pixel.green() - color.green()) +
                    std::abs(pixel.blue() - color.blue()) <=
                12)
                return true;
        }
    return false;
}

TEST(CompareChart, AreasShareOneDateAxisAndAnAreaWithoutPopulationHasNoLine)
{
    using tessaly::series::ComparedArea;
    const auto area = [](const char *code, std::vector<DateCaseValue> series) {
        ComparedArea compared;
        compared.area.id = code;
        compared.area.name = std::string("Area ") + code;
        compared.series = std::move(series);
        return compared;
    };
    auto noPopulation = days(20, QDate(2021, 1, 1));
    for (auto &day : noPopulation)
        day.lastWeekCaseRate.reset();
    tessaly::series::Comparison comparison;
    comparison.areas = {area("A", days(10, QDate(2021, 1, 1))), area("B", days(10, QDate(2021, 1, 6))),
                        area("C", noPopulation)};
    const tessaly::ui::CompareData data = tessaly::ui::makeCompareData(comparison);
    ASSERT_EQ(data.axis.size(), 20u) << "every date of any area, once";
    EXPECT_EQ(data.axis.front().date, "2021-01-01");
    EXPECT_EQ(data.axis.back().date, "2021-01-20");
    ASSERT_EQ(data.lines.size(), 3u);
    EXPECT_EQ(data.lines[1].areaCode, "B") << "in the order compared";
    EXPECT_FALSE(data.lines[1].rates[4]) << "B starts on the 6th";
    EXPECT_EQ(data.lines[1].rates[6], 1.0) << "B's second day on the 7th";
    EXPECT_FALSE(data.lines[0].rates[10]) << "A ends on the 10th";
    EXPECT_TRUE(data.lines[0].hasRates);
    EXPECT_FALSE(data.lines[2].hasRates) << "no population, no rates";

    tessaly::ui::CompareChart chart;
    chart.setSize({200, 100});
    chart.setSeries(tessaly::ui::CompareSeries(data));
    EXPECT_EQ(chart.shownCount(), 20);
    EXPECT_TRUE(chart.hasRates());
    chart.setCurrentIndex(14);
    EXPECT_EQ(chart.currentDate(), "2021-01-15");
    EXPECT_EQ(chart.currentRate(0), "-");
    EXPECT_EQ(chart.currentRate(1), "9");
    EXPECT_EQ(chart.currentRate(2), "-");
    chart.setCurrentIndex(-1);

    // Drawn: the lines of A and B, nothing in C's colour.
    QImage image(200, 100, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        chart.paint(&painter);
    }
    EXPECT_TRUE(hasColor(image, chart.lineColor(0)));
    EXPECT_TRUE(hasColor(image, chart.lineColor(1)));
    EXPECT_FALSE(hasColor(image, chart.lineColor(2)));

    // Only areas without rates: no rate axis at all.
    comparison.areas = {area("C", noPopulation)};
    chart.setSeries(tessaly::ui::CompareSeries(tessaly::ui::makeCompareData(comparison)));
    EXPECT_FALSE(chart.hasRates());
    EXPECT_TRUE(chart.rateTickList().isEmpty());
}

TEST(HeatMapChart, ShowsTheNewestYearFirstAndFollowsNewWeeks)
{
    AgeHeatMapChart chart;
    chart.setSize({700, 300});
    chart.setHeatMap(HeatMapValue(heatMap(80)));
    EXPECT_EQ(chart.count(), 80);
    EXPECT_EQ(chart.bandCount(), 3);
    EXPECT_EQ(chart.shownCount(), 52);
    EXPECT_EQ(chart.firstShown(), 28) << "the newest week at the right edge";
    EXPECT_EQ(chart.maximumRate(), QVariant(790.0));
    const QPointF newest = chart.cellCentre(0, 2);
    EXPECT_EQ(chart.weekAt(newest.x()), 0);
    EXPECT_EQ(chart.bandAt(newest.y()), 2);
    EXPECT_EQ(chart.weekAt(chart.cellCentre(51, 0).x()), 51);
    EXPECT_EQ(chart.weekAt(0), -1) << "the band labels are no week";

    // A new week while the newest is shown: the window moves with it.
    chart.setHeatMap(HeatMapValue(heatMap(81)));
    EXPECT_EQ(chart.firstShown(), 29);
    // Scrolled back: new weeks leave the window where the user put it.
    chart.setFirstShown(3);
    chart.setHeatMap(HeatMapValue(heatMap(82)));
    EXPECT_EQ(chart.firstShown(), 3);
    chart.setWindowWeeks(0);
    EXPECT_EQ(chart.shownCount(), 82) << "the whole history";
    chart.setHeatMap(HeatMapValue());
    EXPECT_EQ(chart.shownCount(), 0);
    EXPECT_EQ(chart.weekAt(350), -1);
    EXPECT_FALSE(chart.maximumRate().isValid());
}

TEST(HeatMapChart, KeysMoveTheCurrentCellAndNameItsFigures)
{
    AgeHeatMapChart chart;
    chart.setSize({700, 300});
    chart.setMarkedAges({"10_14"});
    chart.setHeatMap(HeatMapValue(heatMap(80)));

    press(chart, Qt::Key_Left);
    EXPECT_EQ(chart.currentWeek(), 0) << "the first key picks the newest week";
    EXPECT_EQ(chart.currentBand(), 2) << "in the first marked band";
    EXPECT_EQ(chart.currentAge(), "10–14");
    EXPECT_EQ(chart.currentWeekEnding(), "2021-07-04");
    EXPECT_EQ(chart.currentPartialStart(), "") << "a whole week";
    EXPECT_EQ(chart.currentCases(), "1");
    EXPECT_EQ(chart.currentRate(), "1");

    struct Step {
        int key, week, band;
        const char *cases, *rate;
    };
    const Step steps[] = {
        {Qt::Key_Up, 0, 1, "3", "-"},                                      // no population: no rate, never 0
        {Qt::Key_Up, 0, 0, "0", "0"},        {Qt::Key_Up, 0, 0, "0", "0"}, // stays in the first band
        {Qt::Key_Left, 1, 0, "1", "10"},     {Qt::Key_PageUp, 52, 0, "52", "520"}, {Qt::Key_Home, 79, 0, "79", "790"},
        {Qt::Key_Right, 78, 0, "78", "780"}, {Qt::Key_Down, 78, 1, "3", "-"},      {Qt::Key_End, 0, 1, "3", "-"},
        {Qt::Key_Right, 0, 1, "3", "-"}, // stays at the newest week
    };
    for (const Step &step : steps) {
        press(chart, step.key);
        SCOPED_TRACE(step.key);
        EXPECT_EQ(chart.currentWeek(), step.week);
        EXPECT_EQ(chart.currentBand(), step.band);
        EXPECT_EQ(chart.currentCases(), step.cases);
        EXPECT_EQ(chart.currentRate(), step.rate);
        const int column = chart.count() - 1 - step.week;
        EXPECT_TRUE(column >= chart.firstShown() && column < chart.firstShown() + chart.shownCount())
            << "the current week is shown";
    }
    press(chart, Qt::Key_Home);
    EXPECT_EQ(chart.firstShown(), 0);
    EXPECT_EQ(chart.currentWeekEnding(), "2019-12-29");
    EXPECT_EQ(chart.currentPartialStart(), "2019-12-28") << "the oldest week holds two days";
    press(chart, Qt::Key_Escape);
    EXPECT_EQ(chart.currentWeek(), -1);
    EXPECT_EQ(chart.currentAge(), "");
    EXPECT_EQ(chart.currentRate(), "");

    // A narrower window that leaves the current cell out lets it go, band and all; the next key
    // starts afresh at the newest shown week of the marked band.
    chart.setCurrent(79, 0);
    ASSERT_EQ(chart.firstShown(), 0);
    chart.setWindowWeeks(26);
    EXPECT_EQ(chart.firstShown(), 26) << "the window keeps its newest week";
    EXPECT_EQ(chart.currentWeek(), -1);
    EXPECT_EQ(chart.currentBand(), -1);
    press(chart, Qt::Key_Right);
    EXPECT_EQ(chart.currentWeek(), 28);
    EXPECT_EQ(chart.currentBand(), 2);
}

TEST(HeatMapChart, CellsTakeTheirRatesColourAndCellsWithoutARateStayEmpty)
{
    EXPECT_EQ(tessaly::ui::sequentialColor(0), QColor(0x44, 0x01, 0x54));
    EXPECT_EQ(tessaly::ui::sequentialColor(1), QColor(0xfd, 0xe7, 0x25));
    EXPECT_EQ(tessaly::ui::sequentialColor(-1), tessaly::ui::sequentialColor(0));
    EXPECT_EQ(tessaly::ui::sequentialColor(2), tessaly::ui::sequentialColor(1));
    // Luminance climbs along the scale, so a higher rate always reads as lighter.
    const auto luminance = [](double fraction) {
        const QColor c = tessaly::ui::sequentialColor(fraction);
        return 0.2126 * c.redF() + 0.7152 * c.greenF() + 0.0722 * c.blueF();
    };
    for (int k = 1; k <= 20; ++k)
        EXPECT_GT(luminance(k / 20.0), luminance((k - 1) / 20.0)) << k;

    AgeHeatMapChart chart;
    chart.setSize({500, 300});
    chart.setWindowWeeks(0);
    chart.setHeatMap(HeatMapValue(heatMap(10)));
    QImage image(500, 300, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        chart.paint(&painter);
    }
    const auto pixel = [&](int week, int band) { return image.pixelColor(chart.cellCentre(week, band).toPoint()); };
    EXPECT_EQ(pixel(9, 0), tessaly::ui::sequentialColor(1)) << "the highest rate tops the scale";
    EXPECT_EQ(pixel(0, 0), tessaly::ui::sequentialColor(0));
    // Band 1 has no rate: its cells are hatched over the background, whose pixels are either the
    // background or the hatch, never a colour of the scale.
    for (int week = 0; week < 10; ++week) {
        const QPointF centre = chart.cellCentre(week, 1);
        bool background = false;
        for (int dx = -3; dx <= 3; ++dx) {
            const QColor seen = image.pixelColor(centre.toPoint() + QPoint(dx, 0));
            EXPECT_TRUE(seen == QColor(Qt::white) || seen == chart.emptyColor()) << week << " " << dx;
            background = background || seen == QColor(Qt::white);
        }
        EXPECT_TRUE(background) << "week " << week << " is not filled";
    }
}

TEST(ExportFile, NamesAndWrites)
{
    struct Case {
        const char *what, *name;
    };
    const Case names[] = {{"areas-2023-12-31", "tessaly-areas-2023-12-31.csv"},
                          {"E06000001-Kingston upon Hull, City of", "tessaly-E06000001-Kingston-upon-Hull-City-of.csv"},
                          {"../..//x", "tessaly-x.csv"},
                          {"", "tessaly-export.csv"}};
    for (const Case &c : names)
        EXPECT_EQ(tessaly::ui::exportFileName(QString::fromUtf8(c.what)), c.name) << c.what;

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("out.csv"));
    EXPECT_EQ(tessaly::ui::saveTextFile(QUrl::fromLocalFile(path), "a,b\n1,2\n"), "");
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), "a,b\n1,2\n");

    const QString missing = folder.filePath(QStringLiteral("no/such/folder/out.csv"));
    const QString error = tessaly::ui::saveTextFile(QUrl::fromLocalFile(missing), "x");
    EXPECT_TRUE(error.contains(missing)) << error.toStdString();
    EXPECT_FALSE(tessaly::ui::saveTextFile(QUrl(QStringLiteral("https://example.org/x.csv")), "x").isEmpty());
}

} // namespace
