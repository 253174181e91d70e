// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The map over a real store: which hexagons show which area and colour, what a screen reader hears
// of them, the weeks, England's figure, the areas off the map, the keys and pointer on the item,
// and the list's search and checked areas marked on it.

#include "ages/ageoptions.h"
#include "import/dataupdater.h"
#include "map/hexlayout.h"
#include "stats/weekhistoryservice.h"
#include "store/container.h"
#include "store/storehandle.h"
#include "support/storesupport.h"
#include "support/testsupport.h"
#include "ui/appservices.h"
#include "ui/arealistcontroller.h"
#include "ui/hexmap.h"
#include "ui/mapcontroller.h"
#include "ui/serieschart.h"

#include <QAccessible>
#include <QFile>
#include <QKeyEvent>
#include <QLocale>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

using namespace tessaly;
using store::AreaAgeDateCases;

namespace {

const bool englishLocale = [] {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    return true;
}();

// Three weeks of days up to 2021-06-21 for 10_14, so that the newest week of Leeds has 91 cases
// against 100 the week before: 182 per 100,000 of 50,000, down 9 %.
class MapScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        container = store::Container::open(dir.file());
        auto context = container->newBackgroundContext();
        context->insert(store::AreaCodeName{"E08000035", "Leeds"});
        context->insert(store::AreaCodeName{"E06000052", "Cornwall and Isles of Scilly"});
        context->insert(store::AreaCodeName{"E99999999", "Nowhere"});
        context->insert(store::AreaAgeDemographics{"10_14", "E08000035", 50000});
        context->insert(store::AreaAgeDemographics{"10_14", "E06000052", 25000});
        context->insert(store::AreaAgeDemographics{"10_14", "E99999999", 1000});
        context->save();
        const std::vector<int> leeds = {13, 13, 13, 13, 13, 13, 13, // newest week: 91
                                        15, 15, 15, 15, 15, 15, 10, // week before: 100
                                        1,  1,  1,  1,  1,  1,  1};
        std::vector<AreaAgeDateCases> rows;
        for (int d = 0; d < 21; ++d) {
            const std::string date = QDate(2021, 6, 21).addDays(-d).toString(Qt::ISODate).toStdString();
            rows.push_back({"10_14", "E08000035", leeds[std::size_t(d)], date});
            rows.push_back({"10_14", "E06000052", 5, date});
            rows.push_back({"10_14", "E99999999", 1, date});
        }
        test::insertCaseRecords(*container, rows);
        services = std::make_unique<ui::AppServices>(store::StoreHandle(container));
        controller = std::make_unique<ui::MapController>(*services);
        ASSERT_TRUE(test::waitFor([&] { return !controller->loading(); }));
    }
    int hexOf(const char *district) const
    {
        return map::HexLayout::england().indexOfDistrict(QString::fromLatin1(district));
    }
    static void press(QQuickItem &item, int key)
    {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(&item, &event);
    }

    test::TempStoreDir dir;
    std::shared_ptr<store::Container> container;
    std::unique_ptr<ui::AppServices> services;
    std::unique_ptr<ui::MapController> controller;
};

TEST_F(MapScreen, HexagonsShowTheirAreasFiguresForTheChosenWeek)
{
    EXPECT_EQ(controller->weekEndings(), (QStringList{"2021-06-07", "2021-06-14", "2021-06-21"}));
    EXPECT_EQ(controller->weekIndex(), 2) << "the newest week first";
    EXPECT_EQ(controller->weekText(), "2021-06-15 to 2021-06-21");

    const int leeds = hexOf("E08000035");
    EXPECT_EQ(controller->hexDescription(leeds), "Leeds, 182 per 100,000, down 9 %");
    EXPECT_EQ(controller->hexAreaCode(leeds), "E08000035");
    EXPECT_TRUE(controller->hexColour(leeds).isValid());

    // Both hexagons of a merged pair show the area, under the area's stored name.
    for (const char *district : {"E06000052", "E06000053"}) {
        EXPECT_EQ(controller->hexAreaCode(hexOf(district)), "E06000052");
        EXPECT_EQ(controller->hexDescription(hexOf(district)),
                  "Cornwall and Isles of Scilly, 140 per 100,000, no change");
        EXPECT_EQ(controller->hexColour(hexOf(district)), controller->hexColour(hexOf("E06000052")));
    }
    // A hexagon with no area in the store is "no data", not 0.
    EXPECT_FALSE(controller->hexColour(hexOf("E08000025")).isValid());
    EXPECT_EQ(controller->hexDescription(hexOf("E08000025")), "Birmingham, no data");
    // An area with no hexagon is named under the map.
    EXPECT_EQ(controller->notOnMapText(), "Not on the map: Nowhere");
    // England counts every area with a rate, including the one off the map:
    // (91 + 35 + 7) per 100,000 of 76,000; the week before 100 + 35 + 7.
    EXPECT_EQ(controller->englandText(), "England: 175 per 100,000, down 6 %");

    // The oldest week has no week before it in the store: growth from nothing.
    QSignalSpy recoloured(controller.get(), &ui::MapController::coloursChanged);
    controller->setWeekIndex(0);
    EXPECT_EQ(recoloured.count(), 1);
    EXPECT_EQ(controller->hexDescription(leeds), "Leeds, 14 per 100,000, up from no cases");
    controller->stepWeek(-5);
    EXPECT_EQ(controller->weekIndex(), 0) << "kept within the history";
    controller->stepWeek(1);
    EXPECT_EQ(controller->weekText(), "2021-06-08 to 2021-06-14");
}

TEST_F(MapScreen, TheListsHeaderShowsEnglandForTheNewestWeek)
{
    ui::EnglandWeek england;
    england.start(*services);
    ASSERT_TRUE(test::waitFor([&] { return !england.text().isEmpty(); }));
    EXPECT_EQ(england.text(), "England, 2021-06-15 to 2021-06-21: 175 per 100,000, down 6 %");

    // Another band without rows or populations: nothing to show.
    QSignalSpy changed(&england, &ui::EnglandWeek::textChanged);
    services->ageOptions().toggle(0); // 00_04 on
    services->ageOptions().toggle(3); // 10_14 off
    ASSERT_TRUE(test::waitFor([&] { return changed.count() > 0; }));
    EXPECT_EQ(england.text(), "");
}

TEST_F(MapScreen, ExportWritesTheChosenWeekAsTheToolDoes)
{
    // The middle week: Leeds 100 against 7 the week before; England (every area with a rate) 142
    // against 49.
    controller->setWeekIndex(1);
    const std::string expected = "areaCode,areaName,weekEnding,cases,rate,growth\n"
                                 "E06000052,Cornwall and Isles of Scilly,2021-06-14,35,140,0\n"
                                 "E08000035,Leeds,2021-06-14,100,200,13.285714285714286\n"
                                 "E99999999,Nowhere,2021-06-14,7,700,0\n"
                                 "E92000001,England,2021-06-14,142,186.8421052631579,1.8979591836734695\n";
    EXPECT_EQ(controller->weekCsv(), expected);
    EXPECT_TRUE(controller->suggestedExportFile().fileName().contains("2021-06-14"));

    test::TempStoreDir folder;
    const QString path = QString::fromStdString((folder.file().parent_path() / "week.csv").string());
    EXPECT_EQ(controller->exportCsv(QUrl::fromLocalFile(path)), "");
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll().toStdString(), expected);
}

TEST_F(MapScreen, GrowthColoursOnItsOwnScaleAndEnglandIsMarkedOnIt)
{
    const int leeds = hexOf("E08000035");
    const QColor byRate = controller->hexColour(leeds);
    const double ratePosition = controller->englandPosition();
    EXPECT_GE(ratePosition, 0.0);
    controller->setColourByGrowth(true);
    EXPECT_NE(controller->hexColour(leeds), byRate);
    EXPECT_EQ(controller->legend().size(), 8);
    EXPECT_EQ(controller->legend().last().toMap().value("label").toString(), "+100 % or more");
    // -6 % lies in the step "−20 to −5 %", the third of eight.
    EXPECT_GT(controller->englandPosition(), 2.0 / 8);
    EXPECT_LT(controller->englandPosition(), 3.0 / 8);
    // Infinite growth takes the top step.
    controller->setWeekIndex(0);
    EXPECT_EQ(controller->hexColour(leeds), controller->legend().last().toMap().value("colour").value<QColor>());
}

TEST_F(MapScreen, NewDaysMoveTheChosenNewestWeekOn)
{
    services->weekHistory().setFollowInterval(10);
    QSignalSpy history(controller.get(), &ui::MapController::historyChanged);
    std::vector<AreaAgeDateCases> rows;
    for (int day = 22; day <= 28; ++day)
        rows.push_back({"10_14", "E08000035", 2, QDate(2021, 6, day).toString(Qt::ISODate).toStdString()});
    test::insertCaseRecords(*container, rows);
    ASSERT_TRUE(test::waitFor([&] { return history.count() > 0 && !controller->loading(); }));
    EXPECT_EQ(controller->weekEndings().last(), "2021-06-28");
    EXPECT_EQ(controller->weekIndex(), controller->weekEndings().size() - 1);
    EXPECT_EQ(controller->hexDescription(hexOf("E08000035")), "Leeds, 28 per 100,000, down 85 %");
}

TEST_F(MapScreen, KeysAndPointerOnTheMap)
{
    ui::HexMap item;
    item.setSize({600, 800});
    item.setController(controller.get());
    QSignalSpy opened(&item, &ui::HexMap::activated);

    const int leeds = hexOf("E08000035");
    item.setCurrentIndex(leeds);
    const auto &layout = map::HexLayout::england();
    // Every arrow goes to the neighbour the layout names, and back again where it can.
    for (auto [key, direction] : {std::pair{Qt::Key_Right, map::Direction::East},
                                  {Qt::Key_Left, map::Direction::West},
                                  {Qt::Key_Up, map::Direction::North},
                                  {Qt::Key_Down, map::Direction::South}}) {
        item.setCurrentIndex(leeds);
        press(item, key);
        EXPECT_EQ(item.currentIndex(), layout.neighbour(leeds, direction));
        EXPECT_NE(item.currentIndex(), leeds);
    }
    item.setCurrentIndex(leeds);
    press(item, Qt::Key_Up);
    press(item, Qt::Key_Down);
    EXPECT_EQ(item.currentIndex(), leeds) << "up then down returns";
    press(item, Qt::Key_Return);
    ASSERT_EQ(opened.count(), 1);
    EXPECT_EQ(opened.at(0).at(0).toString(), "E08000035");

    // Space checks the chosen area for the comparison rather than opening it.
    QSignalSpy checkRequested(&item, &ui::HexMap::checkToggleRequested);
    press(item, Qt::Key_Space);
    ASSERT_EQ(checkRequested.count(), 1);
    EXPECT_EQ(checkRequested.at(0).at(0).toString(), "E08000035");
    EXPECT_EQ(opened.count(), 1);

    // The pointer finds the hexagon under it; a click chooses it, a double click opens it.
    const int scilly = hexOf("E06000053");
    const QPointF centre = item.hexCentre(scilly);
    EXPECT_EQ(item.hexAt(centre), scilly);
    EXPECT_EQ(item.hexAt({1, 1}), -1) << "the corner of the item is sea";
    const auto mouse = [&](QEvent::Type type, Qt::MouseButtons buttons) {
        QMouseEvent event(type, centre, centre, Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(&item, &event);
    };
    mouse(QEvent::MouseButtonPress, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, Qt::NoButton);
    EXPECT_EQ(item.currentIndex(), scilly);
    EXPECT_EQ(item.selectedAreaCode(), "E06000052");
    EXPECT_EQ(opened.count(), 1) << "a single click only chooses";
    mouse(QEvent::MouseButtonDblClick, Qt::LeftButton);
    ASSERT_EQ(opened.count(), 2);
    EXPECT_EQ(opened.at(1).at(0).toString(), "E06000052") << "the Isles of Scilly open Cornwall's area";

    // The pointer's tool tip names the area with its code, its figure and the week.
    QHoverEvent hover(QEvent::HoverMove, item.hexCentre(leeds), item.hexCentre(leeds), {-1, -1});
    QCoreApplication::sendEvent(&item, &hover);
    EXPECT_EQ(item.hoveredIndex(), leeds);
    EXPECT_EQ(controller->hexToolTip(item.hoveredIndex()),
              "Leeds (E08000035)\n182 per 100,000, down 9 %\nWeek 2021-06-15 to 2021-06-21");
    QHoverEvent leave(QEvent::HoverLeave, {-1, -1}, {-1, -1}, centre);
    QCoreApplication::sendEvent(&item, &leave);
    EXPECT_EQ(item.hoveredIndex(), -1);

    // An arrow key takes the tool tip from a pointer resting on the map to the chosen hexagon.
    QCoreApplication::sendEvent(&item, &hover);
    ASSERT_EQ(item.hoveredIndex(), leeds);
    press(item, Qt::Key_Right);
    EXPECT_EQ(item.hoveredIndex(), -1);
}

TEST_F(MapScreen, ChoosingAnAreaByCodeChoosesItsHexagon)
{
    ui::HexMap item;
    item.setSize({600, 800});
    item.setController(controller.get());
    QSignalSpy changed(&item, &ui::HexMap::currentIndexChanged);

    struct Case {
        const char *name;
        QString code;
        int expectedIndex;
    };
    const Case cases[] = {
        {"an area", "E08000035", hexOf("E08000035")},
        {"a merged pair: its first hexagon", "E06000052", hexOf("E06000052")},
        {"no area", "", -1},
        {"an area off the map", "E99999999", -1},
    };
    for (const Case &c : cases) {
        item.setSelectedAreaCode(c.code);
        EXPECT_EQ(item.currentIndex(), c.expectedIndex) << c.name;
        EXPECT_EQ(item.selectedAreaCode(), c.expectedIndex >= 0 ? c.code : QString()) << c.name;
    }
    // The other hexagon of a pair already shows the area: choosing the area keeps it.
    item.setCurrentIndex(hexOf("E06000053"));
    changed.clear();
    item.setSelectedAreaCode("E06000052");
    EXPECT_EQ(item.currentIndex(), hexOf("E06000053"));
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(MapScreen, TheListsSearchAndCheckedAreasAreMarked)
{
    ui::AreaListController list(*services);
    controller->setList(&list);
    const int leeds = hexOf("E08000035");
    const int cornwall = hexOf("E06000052");
    const int scilly = hexOf("E06000053");
    const int birmingham = hexOf("E08000025");
    EXPECT_FALSE(controller->searchActive());
    for (int hex : {leeds, cornwall, birmingham})
        EXPECT_TRUE(controller->hexMatched(hex)) << "nothing is dimmed without a search";

    // The search's rows are the matches: Leeds alone, Cornwall and the empty hexagons dimmed.
    list.setSearchString("lee");
    ASSERT_TRUE(test::waitFor([&] {
        return controller->searchActive() && controller->hexMatched(leeds) && !controller->hexMatched(cornwall);
    }));
    EXPECT_FALSE(controller->hexMatched(scilly));
    EXPECT_FALSE(controller->hexMatched(birmingham));
    list.setSearchString("scilly");
    ASSERT_TRUE(test::waitFor([&] { return controller->hexMatched(cornwall) && !controller->hexMatched(leeds); }));
    EXPECT_TRUE(controller->hexMatched(scilly)) << "both hexagons of the merged area";

    // Checked areas are marked on every hexagon they have, whether the search shows them or not.
    list.checked()->toggle("E08000035");
    list.checked()->toggle("E06000052");
    ASSERT_TRUE(test::waitFor([&] { return controller->hexChecked(leeds) && controller->hexChecked(cornwall); }));
    EXPECT_TRUE(controller->hexChecked(scilly));
    EXPECT_FALSE(controller->hexChecked(birmingham));
    list.checked()->toggle("E08000035");
    ASSERT_TRUE(test::waitFor([&] { return !controller->hexChecked(leeds); }));
    EXPECT_TRUE(controller->hexChecked(cornwall));

    list.setSearchString("");
    ASSERT_TRUE(test::waitFor([&] { return !controller->searchActive(); }));
    EXPECT_TRUE(controller->hexMatched(leeds));

    // A list that goes away takes its marks with it.
    controller->setList(nullptr);
    EXPECT_FALSE(controller->hexChecked(cornwall));
}

// The details chart's England line: England's seven-day rate on each day of an area's series,
// from the same history as the map, on the chart's rate axis.
TEST_F(MapScreen, EnglandsRateLineOnTheDetailsChart)
{
    const auto day = [](const char *date, std::optional<double> rate) {
        series::DateCaseValue value;
        value.date = date;
        value.lastWeekCaseRate = rate;
        return value;
    };
    // A day before any row, the newest week's first and last day, a middle week's last day, and
    // a day after the history.
    const ui::ChartSeries days({day("2021-05-01", std::nullopt), day("2021-06-15", 20.0), day("2021-06-21", 10.0),
                                day("2021-06-14", 5.0), day("2021-07-10", std::nullopt)});
    ui::EnglandRates england;
    england.start(*services);
    england.setSeries(days);
    ASSERT_TRUE(test::waitFor([&] { return !england.rates().isEmpty(); }));
    const QList<double> rates = england.rates();
    ASSERT_EQ(rates.size(), 5);
    // 2021-06-15: the seven days from 06-09 hold Leeds 6 x 15 + 13, Cornwall 35, Nowhere 7.
    const double expected[] = {NAN, (103 + 35 + 7) * 1e5 / 76000, 133 * 1e5 / 76000, 142 * 1e5 / 76000, NAN};
    for (int i = 0; i < 5; ++i) {
        if (std::isnan(expected[i]))
            EXPECT_TRUE(std::isnan(rates[i])) << "day " << i;
        else
            EXPECT_DOUBLE_EQ(rates[i], expected[i]) << "day " << i;
    }

    // Other bands: nothing until their history is read, then theirs (no population, no rate).
    QSignalSpy changed(&england, &ui::EnglandRates::ratesChanged);
    services->ageOptions().toggle(0); // 00_04 on
    services->ageOptions().toggle(3); // 10_14 off
    EXPECT_TRUE(england.rates().isEmpty()) << "no England line of the bands before";
    ASSERT_TRUE(test::waitFor([&] { return !england.rates().isEmpty(); }));
    for (double rate : england.rates())
        EXPECT_TRUE(std::isnan(rate));

    // The chart: England's rate is read out for the picked day and reaches the rate axis.
    ui::SeriesChart chart;
    chart.setSize({600, 200});
    chart.setSeries(days);
    const auto topTick = [&chart] {
        double top = 0;
        for (const QVariant &tick : chart.rateTickList())
            top = std::max(top, tick.value<ui::ChartTick>().label.toDouble());
        return top;
    };
    chart.setCurrentIndex(2);
    EXPECT_EQ(chart.currentEnglandRate(), "") << "no line, no England figure";
    QSignalSpy view(&chart, &ui::SeriesChart::viewChanged);
    chart.setEnglandRates({NAN, 300, 400, 500, NAN});
    EXPECT_GE(view.count(), 1);
    EXPECT_EQ(chart.currentEnglandRate(), "400");
    chart.setCurrentIndex(0);
    EXPECT_EQ(chart.currentEnglandRate(), "-") << "a day without England's rate";
    EXPECT_GE(topTick(), 500) << "the axis reaches England's highest rate";
    chart.setEnglandRates({});
    EXPECT_LT(topTick(), 500);
}

TEST_F(MapScreen, EveryHexagonIsAnAccessibleItemNamedAsTheMapDescribesIt)
{
    QQuickWindow window;
    window.resize(600, 800);
    ui::HexMap item(window.contentItem());
    item.setSize({600, 800});
    item.setController(controller.get());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    QAccessibleInterface *map = QAccessible::queryAccessibleInterface(&item);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->role(), QAccessible::List);
    EXPECT_EQ(map->text(QAccessible::Name), "Map of areas");
    EXPECT_EQ(map->parent(), QAccessible::queryAccessibleInterface(&window)) << "hung under the window";
    ASSERT_EQ(map->childCount(), controller->hexCount());

    const int leeds = hexOf("E08000035");
    struct Case {
        const char *district;
        QString name;
    };
    const Case cases[] = {
        {"E08000035", "Leeds, 182 per 100,000, down 9 %"},
        {"E06000053", "Cornwall and Isles of Scilly, 140 per 100,000, no change"},
        {"E08000025", "Birmingham, no data"},
    };
    for (const Case &c : cases) {
        QAccessibleInterface *hex = map->child(hexOf(c.district));
        ASSERT_NE(hex, nullptr) << c.district;
        EXPECT_EQ(hex->role(), QAccessible::ListItem) << c.district;
        EXPECT_EQ(hex->text(QAccessible::Name), c.name);
        EXPECT_EQ(hex->parent(), map) << c.district;
        EXPECT_EQ(map->indexOfChild(hex), hexOf(c.district));
        EXPECT_EQ(map->child(hexOf(c.district)), hex) << "the same interface each time";
        EXPECT_TRUE(hex->state().focusable);
        EXPECT_TRUE(hex->rect().contains(item.mapToGlobal(item.hexCentre(hexOf(c.district))).toPoint()));
    }
    EXPECT_EQ(map->childAt(item.mapToGlobal(item.hexCentre(leeds)).toPoint().x(),
                           item.mapToGlobal(item.hexCentre(leeds)).toPoint().y()),
              map->child(leeds));

    // The chosen hexagon is the focused child while the map has focus, and follows the keys.
    EXPECT_EQ(map->focusChild(), nullptr);
    item.forceActiveFocus();
    ASSERT_TRUE(item.hasActiveFocus());
    item.setCurrentIndex(leeds);
    EXPECT_EQ(map->focusChild(), map->child(leeds));
    EXPECT_TRUE(map->child(leeds)->state().focused);
    EXPECT_TRUE(map->child(leeds)->state().selected);
    press(item, Qt::Key_Right);
    const int east = map::HexLayout::england().neighbour(leeds, map::Direction::East);
    EXPECT_EQ(map->focusChild(), map->child(east));
    EXPECT_FALSE(map->child(leeds)->state().focused);

    // A new week renames the items.
    controller->setWeekIndex(0);
    EXPECT_EQ(map->child(leeds)->text(QAccessible::Name), "Leeds, 14 per 100,000, up from no cases");

    // Checked for the comparison, and the actions do as the keys do.
    ui::AreaListController list(*services);
    controller->setList(&list);
    list.checked()->toggle("E08000035");
    ASSERT_TRUE(test::waitFor([&] { return map->child(leeds)->state().checked; }));
    EXPECT_FALSE(map->child(east)->state().checked);
    QAccessibleActionInterface *actions = map->child(leeds)->actionInterface();
    ASSERT_NE(actions, nullptr);
    QSignalSpy opened(&item, &ui::HexMap::activated);
    QSignalSpy checkRequested(&item, &ui::HexMap::checkToggleRequested);
    actions->doAction(QAccessibleActionInterface::pressAction());
    actions->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_EQ(item.currentIndex(), leeds);
    ASSERT_EQ(opened.count(), 1);
    EXPECT_EQ(opened.at(0).at(0).toString(), "E08000035");
    ASSERT_EQ(checkRequested.count(), 1);
    EXPECT_EQ(checkRequested.at(0).at(0).toString(), "E08000035");
    controller->setList(nullptr);
}

} // namespace
