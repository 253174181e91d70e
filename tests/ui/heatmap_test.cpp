// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The details screen's heat map over a real store: the controller hands the item the area's map as
// the computation makes it from the stored rows, and a commit of new days reaches the item.

#include "ages/ageoptions.h"
#include "import/dataupdater.h"
#include "series/ageheatmap.h"
#include "store/container.h"
#include "store/storehandle.h"
#include "support/storesupport.h"
#include "support/testsupport.h"
#include "ui/ageheatmapchart.h"
#include "ui/appservices.h"
#include "ui/areadetailscontroller.h"

#include <QKeyEvent>
#include <QLocale>

#include <gtest/gtest.h>

using namespace tessaly;
using store::AreaAgeDateCases;

namespace {

const bool englishLocale = [] {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    return true;
}();

class HeatMapScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        container = store::Container::open(dir.file());
        auto context = container->newBackgroundContext();
        // 10_14 has a population, 05_09 none; 00_04 has a record of 0.
        context->insert(store::AreaAgeDemographics{"10_14", "E1", 20000});
        context->insert(store::AreaAgeDemographics{"00_04", "E1", 0});
        context->save();
        // Ten days up to 2021-06-10, so the oldest week holds three of them.
        for (int day = 1; day <= 10; ++day) {
            const std::string date = QDate(2021, 6, day).toString(Qt::ISODate).toStdString();
            rows.push_back({"10_14", "E1", day, date});
            rows.push_back({"05_09", "E1", 2, date});
            rows.push_back({"00_04", "E1", 1, date});
        }
        rows.push_back({"10_14", "E2", 99, "2021-06-20"});
        insertCases(rows);
        services = std::make_unique<ui::AppServices>(store::StoreHandle(container));
        area.id = "E1";
        area.name = "Area one";
        area.populationsForAges = {{"10_14", 20000}, {"00_04", 0}};
    }
    void insertCases(const std::vector<AreaAgeDateCases> &records) { test::insertCaseRecords(*container, records); }
    series::AgeHeatMap expectedMap() const
    {
        std::vector<AreaAgeDateCases> ofArea;
        for (const auto &row : rows) {
            if (row.areaCode == "E1")
                ofArea.push_back(row);
        }
        return series::makeAgeHeatMap(ofArea, area.populationsForAges, ages::ageBands());
    }
    static void press(QQuickItem &item, int key)
    {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(&item, &event);
    }

    test::TempStoreDir dir;
    std::shared_ptr<store::Container> container;
    std::vector<AreaAgeDateCases> rows;
    std::unique_ptr<ui::AppServices> services;
    stats::Area area;
};

TEST_F(HeatMapScreen, TheItemShowsTheAreasMapAndFollowsNewDays)
{
    ages::AgeOptions ageOptions; // "10_14", the default
    ui::AreaDetailsController details(*services, area, ageOptions);
    ui::AgeHeatMapChart chart;
    chart.setSize({600, 400});
    QObject::connect(&details, &ui::AreaDetailsController::heatMapChanged, &chart,
                     [&] { chart.setHeatMap(details.heatMap()); });
    chart.setMarkedAges(details.selectedAges());
    details.activate();
    ASSERT_TRUE(test::waitFor([&] { return chart.count() == 2; }));
    EXPECT_EQ(chart.heatMap().map(), expectedMap());
    EXPECT_EQ(chart.bandCount(), 19);
    EXPECT_EQ(chart.markedAges(), QStringList{"10_14"});

    // The keys start at the newest week of the marked band: 4 + … + 10 cases of 20,000 people.
    press(chart, Qt::Key_Down);
    EXPECT_EQ(chart.currentAge(), "10–14") << "the band read as its range";
    EXPECT_EQ(chart.currentWeekEnding(), "2021-06-10");
    EXPECT_EQ(chart.currentCases(), "49");
    EXPECT_EQ(chart.currentRate(), "245");
    press(chart, Qt::Key_Left);
    EXPECT_EQ(chart.currentWeekEnding(), "2021-06-03");
    EXPECT_EQ(chart.currentPartialStart(), "2021-06-01") << "the oldest week starts with the history";
    EXPECT_EQ(chart.currentCases(), "6");
    EXPECT_EQ(chart.currentRate(), "30");
    struct Band {
        int up;
        const char *age, *cases, *rate;
    };
    // Up from 10_14: 05_09 without a population record, then 00_04 whose population is 0.
    const Band bands[] = {{1, "5–9", "6", "-"}, {2, "0–4", "3", "-"}};
    for (const Band &band : bands) {
        chart.setCurrent(1, 2 - band.up);
        EXPECT_EQ(chart.currentAge(), band.age);
        EXPECT_EQ(chart.currentCases(), band.cases) << band.age;
        EXPECT_EQ(chart.currentRate(), band.rate) << band.age;
    }

    // New days commit: the item gets the new map, its newest week at the right.
    const std::vector<AreaAgeDateCases> newDays = {{"10_14", "E1", 40, "2021-06-11"}, {"10_14", "E1", 1, "2021-06-12"}};
    rows.insert(rows.end(), newDays.begin(), newDays.end());
    insertCases(newDays);
    ASSERT_TRUE(test::waitFor([&] { return chart.heatMap().map() == expectedMap(); }));
    EXPECT_EQ(chart.count(), 2);
    EXPECT_EQ(chart.heatMap().map().weeks.front().weekEnding, "2021-06-12");
    EXPECT_EQ(chart.firstShown() + chart.shownCount(), chart.count());
    chart.setCurrent(0, 2);
    EXPECT_EQ(chart.currentCases(), "81"); // 6 + … + 10, 40 and 1
}

} // namespace
