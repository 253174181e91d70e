// The chart computations and the chart item's window, without a window on screen; the window
// export's file handling.

#include "series/comparison.h"
#include "stats/distributionstats.h"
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

using tessaly::series::DateCaseValue;
using tessaly::ui::ChartSeries;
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

void press(SeriesChart &chart, int key)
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
