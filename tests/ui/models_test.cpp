// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ages/ageoptions.h"
#include "ui/arealistmodel.h"
#include "ui/comparecontroller.h"
#include "ui/daterowsmodel.h"
#include "ui/formats.h"
#include "ui/numberformat.h"
#include "ui/statstexts.h"

#include <QAbstractItemModelTester>
#include <QLocale>
#include <QScopeGuard>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>

using tessaly::stats::Area;
using tessaly::stats::SortColumn;
using tessaly::stats::SortOrder;
using tessaly::ui::AreaListModel;

namespace {

// Growth has this value after a week without cases. It also serves below as a sample that lies
// above any finite histogram bound.
constexpr double inf = std::numeric_limits<double>::infinity();

// Builds an area with just the fields these tests look at. Leaving out the growth makes it absent,
// which is a different thing from a growth of 0.
Area area(std::string id, std::optional<double> rate, std::optional<double> growth = std::nullopt)
{
    Area a;
    // The name is put together before the id is moved from, since the content of a moved-from
    // string can't be relied on. Swapping these two lines could leave the name without its code.
    a.name = "Area " + id;
    a.id = std::move(id);
    a.lastWeekCaseRate = rate;
    a.lastWeekCaseGrowth = growth;
    return a;
}

// Reads the codes through index() and data(), as a view would, so the tests compare what is shown
// and not how the model stores it.
std::vector<std::string> shownIds(const AreaListModel &model)
{
    std::vector<std::string> out;
    for (int row = 0; row < model.rowCount(); ++row)
        out.push_back(model.data(model.index(row), AreaListModel::AreaIdRole).toString().toStdString());
    return out;
}

// The counterpart of shownIds for a plain list: the codes in the list's own order, so that the two
// results can be compared directly.
std::vector<std::string> ids(const std::vector<Area> &areas)
{
    std::vector<std::string> out;
    for (const auto &a : areas)
        out.push_back(a.id);
    return out;
}

// Counts the kinds of change a model announces.
struct ChangeCounter {
    // The spies connect here, so a counter sees just the changes made after it was built. That is
    // why a test makes a new counter before each step it measures and does not have to subtract
    // earlier counts.
    explicit ChangeCounter(QAbstractItemModel *model)
        : inserted(model, &QAbstractItemModel::rowsInserted), removed(model, &QAbstractItemModel::rowsRemoved),
          moved(model, &QAbstractItemModel::rowsMoved), changed(model, &QAbstractItemModel::dataChanged),
          reset(model, &QAbstractItemModel::modelReset), layout(model, &QAbstractItemModel::layoutChanged)
    {
    }
    QSignalSpy inserted, removed, moved, changed, reset, layout;
};

} // namespace

TEST(AreaRowTexts, RateAndGrowthColumns)
{
    struct Case {
        const char *name;
        std::optional<double> rate;
        std::optional<double> growth;
        const char *rateText;
        const char *growthText;
    };
    // The rounding cases sit exactly on a tie: 12.5 goes down to 12 and 13.5 up to 14, as both
    // results are even. A growth is a fraction, so 0.125 is 12.5 % and reads 12%, and 12.34 reads
    // 1234%. Not a number reads the same as an absent value, while infinity has a sign of its own.
    const Case cases[] = {
        {"ties go to even", 12.5, 0.125, "12", "12%"},
        {"tie rounds up to even", 13.5, -0.5, "14", "-50%"},
        {"no grouping in the thousands", 1234.0, 12.34, "1234", "1234%"},
        {"absent values", std::nullopt, std::nullopt, "-", "-%"},
        {"growth after a week without cases", 3.0, inf, "3", "∞%"},
        {"not a number", std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN(), "-", "-%"},
    };
    AreaListModel model;
    // In Fatal mode the tester ends the program at the first inconsistent signal or index. It is
    // declared after the model so that it is destroyed before it.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The code stays E1 through all the cases, so from the second case on the model is given
        // new figures for an area it already shows.
        model.setAreas({area("E1", c.rate, c.growth)});
        EXPECT_EQ(model.data(model.index(0), AreaListModel::RateTextRole).toString(), QString::fromUtf8(c.rateText));
        EXPECT_EQ(model.data(model.index(0), AreaListModel::GrowthTextRole).toString(),
                  QString::fromUtf8(c.growthText));
    }
    EXPECT_FALSE(model.data(model.index(5), AreaListModel::NameRole).isValid()) << "a row past the end has no data";
}

TEST(AreaListModel, NewOrderMovesRowsWithoutResetting)
{
    AreaListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // The input order differs from the rate order on purpose: the rates 5, 9, 1 and 7 have to come
    // out as 9, 7, 5, 1, which is B, D, A, C.
    std::vector<Area> areas = {area("A", 5.0, 0.1), area("B", 9.0, 0.3), area("C", 1.0, 0.2), area("D", 7.0, -0.1)};
    model.setAreas(areas);
    EXPECT_EQ(shownIds(model), (std::vector<std::string>{"B", "D", "A", "C"})) << "highest rate first to begin with";

    ChangeCounter changes(&model);
    // With true as the second field the lowest rate comes first: 1, 5, 7, 9 is C, A, D, B.
    model.setSortOrder({SortColumn::Rate, true});
    EXPECT_EQ(shownIds(model), (std::vector<std::string>{"C", "A", "D", "B"}));
    EXPECT_GT(changes.moved.count(), 0);
    // No figure has changed, so the new order may announce moves and nothing else. A reset would
    // make views drop their selection and scroll position.
    EXPECT_EQ(changes.inserted.count() + changes.removed.count() + changes.reset.count() + changes.changed.count(), 0);

    // New figures from the search reorder the rows in one layout change (no per-row moves), and a
    // row selected in a view follows its area.
    areas[2].lastWeekCaseRate = 20.0;
    // The rows are C, A, D, B at this point, so D is at row 2. When C's rate rises to 20, C goes
    // to the end and D moves up to row 1, where the persistent index has to follow it.
    const QPersistentModelIndex selected = model.index(2); // "D"
    ChangeCounter second(&model);
    model.setAreas(areas);
    EXPECT_EQ(shownIds(model), (std::vector<std::string>{"A", "D", "B", "C"}));
    EXPECT_EQ(second.layout.count(), 1);
    // A layout change tells views about positions, not about contents, so C's new rate needs a
    // dataChanged signal as well.
    EXPECT_EQ(second.changed.count(), 1);
    EXPECT_EQ(second.moved.count() + second.inserted.count() + second.removed.count() + second.reset.count(), 0);
    EXPECT_EQ(selected.row(), 1);
    EXPECT_EQ(selected.data(AreaListModel::AreaIdRole).toString(), "D");

    // Figures that leave the order as it is change data only.
    areas[0].lastWeekCaseGrowth = 0.9;
    // The sort is still by rate, so A's new growth can't move its row. One dataChanged signal is
    // enough, and a layout change here would be needless work for the views.
    ChangeCounter third(&model);
    model.setAreas(areas);
    EXPECT_EQ(third.changed.count(), 1);
    EXPECT_EQ(third.layout.count() + third.moved.count() + third.inserted.count() + third.removed.count(), 0);
}

TEST(AreaListModel, AnyNewListEndsInTheSortedOrder)
{
    // Random lists in a row: whatever steps the model takes, it ends showing sortedAreas of the
    // new list, and the model tester sees consistent signals throughout.
    AreaListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // The fixed seed makes a failing round come back when the same build is run again.
    std::mt19937 random(3);
    const SortOrder orders[] = {{SortColumn::Name, false}, {SortColumn::Rate, false}, {SortColumn::Growth, true}};
    for (int round = 0; round < 60; ++round) {
        std::vector<Area> areas;
        for (int i = 0; i < 40; ++i) {
            // About a third of the codes are left out in each round. As the codes are the same
            // from round to round, areas come, go and stay between two lists, which mixes inserts,
            // removals and reordering.
            if (random() % 3 == 0)
                continue;
            const bool hasRate = random() % 5 != 0;
            // The rates come from 30 whole numbers and the growths from seven quarter steps
            // between -0.75 and 0.75, so equal values are likely and ties get tested too. The cast
            // to int comes before the subtraction because the generator's result is unsigned: 0 -
            // 3 would wrap round to a huge number.
            areas.push_back(area("E" + std::to_string(i), hasRate ? std::optional<double>(random() % 30) : std::nullopt,
                                 double(int(random() % 7) - 3) / 4));
        }
        // Without the shuffle the areas would arrive in the order of their numbers, and a model
        // that leaned on the order of its input could pass.
        std::shuffle(areas.begin(), areas.end(), random);
        const SortOrder order = orders[random() % 3];
        // The order is set while the model still holds the list of the round before, so that list
        // is sorted anew first, and the new list then arrives under an order already in force.
        model.setSortOrder(order);
        model.setAreas(areas);
        // Areas with equal values must fall in the same order in the model as in sortedAreas,
        // since the whole sequence of codes is compared.
        ASSERT_EQ(shownIds(model), ids(tessaly::stats::sortedAreas(areas, order))) << "round " << round;
    }
}

TEST(AreaListModel, AreaWithCodeTellsAreasOfOneNameApart)
{
    AreaListModel model;
    // The twin has the code C but takes the name of area A. The rates 3 and 1 then show which of
    // the two a lookup returned.
    Area twin = area("C", 3.0);
    twin.name = "Area A";
    model.setAreas({area("A", 1.0), area("B", 2.0), twin});
    ASSERT_TRUE(model.areaWithCode(QStringLiteral("C")));
    EXPECT_EQ(model.areaWithCode(QStringLiteral("C"))->id, "C");
    EXPECT_EQ(model.areaWithCode(QStringLiteral("C"))->lastWeekCaseRate, 3.0);
    ASSERT_TRUE(model.areaWithCode(QStringLiteral("A")));
    EXPECT_EQ(model.areaWithCode(QStringLiteral("A"))->lastWeekCaseRate, 1.0);
    EXPECT_FALSE(model.areaWithCode(QStringLiteral("Area A"))) << "a name is not a code";
    // A null code finds no area, so a caller has to check the result before using it.
    EXPECT_FALSE(model.areaWithCode(QString()));
}

TEST(DateRowsModel, NewestFirstAndANewDateIsOneInsert)
{
    using tessaly::series::DateCaseValue;
    using tessaly::ui::DateRowsModel;
    // Counts are grouped as the locale groups them; this test reads English.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    // The default locale belongs to the whole process. The guard puts it back even when an ASSERT
    // leaves the test early, so later tests don't inherit the English one.
    const auto restore = qScopeGuard([before] { QLocale::setDefault(before); });
    DateRowsModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // The series runs from the oldest day to the newest, and the model shows it the other way
    // round.
    std::vector<DateCaseValue> series = {{3, 3, 55.99999999999999, "2021-05-31"},
                                         {1234, 1237, 12.5, "2021-06-01"},
                                         {-2, 1235, std::nullopt, "2021-06-02"}};
    model.setSeries(series);
    ASSERT_EQ(model.rowCount(), 3);
    struct Expected {
        const char *date, *day, *week, *rate;
    };
    // Counts are grouped and keep their sign, so 1235 reads 1,235 and -2 stays -2. Rates are
    // rounded to whole numbers: 55.99999999999999 gives 56, the tie 12.5 goes to the even 12, and
    // an absent rate is a dash.
    const Expected expected[] = {
        {"2021-06-02", "-2", "1,235", "-"}, {"2021-06-01", "1,234", "1,237", "12"}, {"2021-05-31", "3", "3", "56"}};
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        const QModelIndex index = model.index(row);
        EXPECT_EQ(model.data(index, DateRowsModel::DateRole).toString(), expected[row].date);
        EXPECT_EQ(model.data(index, DateRowsModel::DayTextRole).toString(), expected[row].day);
        EXPECT_EQ(model.data(index, DateRowsModel::WeekTextRole).toString(), expected[row].week);
        EXPECT_EQ(model.data(index, DateRowsModel::RateTextRole).toString(), expected[row].rate);
    }

    ChangeCounter changes(&model);
    series.push_back({5, 1240, 13.0, "2021-06-03"});
    model.setSeries(series);
    EXPECT_EQ(model.data(model.index(0), DateRowsModel::DateRole).toString(), "2021-06-03");
    EXPECT_EQ(changes.inserted.count(), 1);
    // The new day goes in at row 0 and pushes the others down. Their contents stay the same, so
    // the insert alone describes the change.
    EXPECT_EQ(changes.moved.count() + changes.removed.count() + changes.reset.count() + changes.changed.count(), 0);

    model.setSeries({});
    EXPECT_EQ(model.rowCount(), 0);
}

TEST(StatsTexts, SummaryHistogramAndQuintiles)
{
    using tessaly::stats::DistributionStats;
    using tessaly::ui::StatsTexts;
    // The locale is named here, so the expected texts don't depend on the default locale of the
    // process.
    const tessaly::ui::NumberFormat percent(tessaly::ui::NumberFormat::Style::Percent, "en_GB");
    // Seven bounds make eight buckets: one below the first bound, six between neighbouring bounds
    // and one above the last.
    const std::vector<double> growthBounds = {0.0, 0.2, 0.5, 1.0, 1.5, 2.0, 3.0};

    // Statistics of no values still give texts for the summary, with zeros in place of figures,
    // but no buckets and no details.
    const StatsTexts empty = StatsTexts::make(DistributionStats{}, percent);
    EXPECT_EQ(empty.count, "0");
    EXPECT_EQ(empty.median, "0.0%");
    EXPECT_EQ(empty.min, "0.0%");
    EXPECT_EQ(empty.max, "0.0%");
    EXPECT_FALSE(empty.showsDetails);
    EXPECT_TRUE(empty.buckets.isEmpty());

    // Nine values are one too few for the details; the tenth, added below, turns them on.
    const std::vector<double> nine = {-0.5, -0.1, 0.1, 0.3, 0.7, 1.2, 1.7, 2.5, 3.5};
    EXPECT_FALSE(StatsTexts::make(DistributionStats::compute(nine, growthBounds), percent).showsDetails);

    std::vector<double> ten = nine;
    // Infinity counts as a value like the others: it becomes the maximum and joins 3.5 in the last
    // bucket, which makes 2 there. The first bucket holds -0.5 and -0.1.
    ten.push_back(inf);
    const StatsTexts texts = StatsTexts::make(DistributionStats::compute(ten, growthBounds), percent);
    EXPECT_TRUE(texts.showsDetails);
    EXPECT_EQ(texts.count, "10");
    EXPECT_EQ(texts.max, "∞");
    ASSERT_EQ(texts.buckets.size(), 8);
    EXPECT_EQ(texts.buckets.first().caption, "Below 0.0%");
    EXPECT_EQ(texts.buckets.first().count, 2);
    EXPECT_EQ(texts.buckets.first().key, "b");
    EXPECT_EQ(texts.buckets[2].caption, "20.0% to 50.0%");
    EXPECT_EQ(texts.buckets.last().caption, "Above 300.0%");
    EXPECT_EQ(texts.buckets.last().count, 2);
    ASSERT_EQ(texts.quintiles.size(), 5);
    const char *ordinals[] = {"1st", "2nd", "3rd", "4th", "5th"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(texts.quintiles[i].ordinal, ordinals[i]);
    // Ten values make quintiles of two. The first range runs from the lowest value, -0.5, to the
    // third, 0.1, where the next quintile begins; the last runs from the ninth, 3.5, to infinity.
    EXPECT_EQ(texts.quintiles.first().range, "-50.0% to 10.0%");
    EXPECT_EQ(texts.quintiles.last().range, "350.0% to ∞");
}

TEST(BucketCaption, BelowRangeAndAbove)
{
    using Group = tessaly::stats::BucketCount::Group;
    const tessaly::ui::NumberFormat percent(tessaly::ui::NumberFormat::Style::Percent, "en_GB");
    // The bounds are fractions and the captions percentages, so 0.2 and 0.5 read 20.0% and 50.0%.
    EXPECT_EQ(tessaly::ui::bucketCaption(Group::below(0.0), percent), "Below 0.0%");
    EXPECT_EQ(tessaly::ui::bucketCaption(Group::range(0.2, 0.5), percent), "20.0% to 50.0%");
    EXPECT_EQ(tessaly::ui::bucketCaption(Group::above(3.0), percent), "Above 300.0%");
}

TEST(AgeSummaryText, EnabledBandsInBandOrderOrNoAgesSelected)
{
    using tessaly::ages::AgeOptionList;
    // Sets the flag of every band, so 10_14, which is on by default, is turned off unless it is
    // named.
    const auto with = [](std::initializer_list<const char *> enabled) {
        AgeOptionList options = tessaly::ages::defaultOptions();
        for (auto &option : options)
            option.isEnabled = std::find(enabled.begin(), enabled.end(), option.age) != enabled.end();
        return options;
    };
    AgeOptionList all = tessaly::ages::defaultOptions();
    for (auto &option : all)
        option.isEnabled = true;
    struct Case {
        const char *name;
        AgeOptionList options;
        const char *text;
    };
    // The text follows the order of the option list: 90+ is named before 00_04 in the third case,
    // yet 0–4 comes first.
    const Case cases[] = {
        {"default", tessaly::ages::defaultOptions(), "10–14"},
        {"none", with({}), "No ages selected"},
        {"band order, not the order given", with({"90+", "00_04"}), "0–4, 90+"},
        {"two", with({"05_09", "10_14"}), "5–9, 10–14"},
        {"all", all,
         "0–4, 5–9, 10–14, 15–19, 20–24, 25–29, 30–34, 35–39, 40–44, 45–49, 50–54, "
         "55–59, 60–64, 65–69, 70–74, 75–79, 80–84, 85–89, 90+"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(tessaly::ages::summaryText(c.options), QString::fromUtf8(c.text)) << c.name;
}

TEST(ProgressLabel, CountsWithoutFractionsOrGrouping)
{
    struct Case {
        double numerator, denominator;
        const char *text;
    };
    // The numerator is rounded with ties to even, so 12.5 gives 12 and 13.5 gives 14. It isn't
    // capped at the total, as 400 of 315 shows, and not a number becomes a dash.
    const Case cases[] = {
        {0, 315, "0 of 315"},
        {12, 315, "12 of 315"},
        {12.5, 315, "12 of 315"},
        {13.5, 315, "14 of 315"},
        {400, 315, "400 of 315"},
        {12345, 315, "12345 of 315"},
        {std::numeric_limits<double>::quiet_NaN(), 315, "- of 315"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(tessaly::ui::progressLabel(c.numerator, c.denominator), QString::fromUtf8(c.text)) << c.numerator;
}

// The compared areas follow the order chosen: areas added, dropped and moved in any mix leave the
// model consistent for the views (checked by the model tester at every step) and showing exactly
// the areas given, in their order, each row on its own chart line.
TEST(ComparedAreasModel, FollowsEveryChangeOfTheChosenAreas)
{
    using tessaly::series::ComparedArea;
    using tessaly::ui::ComparedAreasModel;
    ComparedAreasModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // The rate is the character code of the id's first letter, 65 for A and 66 for B. Each area
    // thus has a rate of its own, and a row that shows another area's figure is noticed.
    const auto compared = [](const std::vector<std::string> &ids) {
        std::vector<ComparedArea> areas;
        for (const std::string &id : ids)
            areas.push_back({area(id, double(id.front())), {}, std::nullopt});
        return areas;
    };
    // Each step starts from the list the step before left. They cover a rotation, a drop together
    // with a swap, areas added among those kept, a cut to one area, an empty list, a start from
    // empty and a plain swap.
    const std::vector<std::vector<std::string>> steps = {
        {"A", "B", "C"}, {"C", "A", "B"}, {"C", "B"}, {"D", "C", "B", "E", "A"}, {"E"}, {}, {"B", "A"}, {"A", "B"},
    };
    for (const auto &ids : steps) {
        SCOPED_TRACE(testing::PrintToString(ids));
        model.setAreas(compared(ids));
        ASSERT_EQ(model.rowCount(), int(ids.size()));
        for (int row = 0; row < model.rowCount(); ++row) {
            const QModelIndex index = model.index(row);
            EXPECT_EQ(model.data(index, ComparedAreasModel::AreaIdRole).toString().toStdString(),
                      ids[std::size_t(row)]);
            // The line number is the row and does not stay with the area: when C moves from row 2
            // to row 0 in the second step, its line changes from 2 to 0.
            EXPECT_EQ(model.data(index, ComparedAreasModel::LineRole).toInt(), row);
            EXPECT_EQ(model.data(index, ComparedAreasModel::RateTextRole).toString(),
                      tessaly::ui::rateText(double(ids[std::size_t(row)].front())));
        }
    }
}
