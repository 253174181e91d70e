// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The whole application offscreen: its window, a real store in the test's own data folder, and
// the sample case-data service on loopback.

#include "ages/ageoptions.h"
#include "app/tessalyapp.h"
#include "import/errors.h"
#include "series/ageheatmap.h"
#include "series/comparison.h"
#include "stats/searchusecase.h"
#include "stats/sortorder.h"
#include "store/container.h"
#include "support/appfixture.h"
#include "support/exportrun.h"
#include "support/testsupport.h"
#include "tools/sampleservice/sampleservice.h"
#include "ui/ageheatmapchart.h"
#include "ui/appservices.h"
#include "ui/areadetailscontroller.h"
#include "ui/arealistcontroller.h"
#include "ui/arealistmodel.h"
#include "ui/casecounttext.h"
#include "ui/comparechart.h"
#include "ui/comparecontroller.h"
#include "ui/daterowsmodel.h"
#include "ui/numberformat.h"
#include "ui/serieschart.h"

#include <QAccessible>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iostream>
#include <limits>
#include <map>
#include <memory>
#include <optional>

using tessaly::stats::SortColumn;
using tessaly::test::waitFor;
using tessaly::ui::AreaListController;

namespace {

// Runs the complete application against a sample service and checks what its screens show, mostly
// by sending real key and mouse events to the window. The application is started once for the
// suite and its first update is awaited; the tests then share the same window, controller, store
// and service. TearDown() therefore puts pages, faults, bands, checks, order and search back
// before the next test. Searches and updates finish on their own time, so tests take a count such
// as runsFinished before an action and wait for it to grow. Expected figures come from the sample
// world itself or from the command-line tool.
const bool englishLocale = [] {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    return true;
}();

// The figures the list must show for one area with only "10_14" selected, worked out from the
// sample world directly: the newest seven days against the seven before.
struct ExpectedFigures {
    // Optional like the area's own figures, so that expected and shown values go through the same
    // text functions. expectedFigures() sets both; growth may be infinite.
    std::optional<double> rate;
    std::optional<double> growth;
};

ExpectedFigures expectedFigures(const tessaly::sampleservice::World &world, std::size_t area)
{
    const auto &dates = world.dates();
    std::int32_t thisWeek = 0, previousWeek = 0;
    // Walks back from the newest date: steps 0 to 6 are this week, 7 to 13 the week before. The
    // second bound keeps the unsigned index from wrapping round when the world has fewer than
    // fourteen dates.
    for (std::size_t back = 0; back < 14 && back < dates.size(); ++back) {
        const int cases = world.cases(area, dates.size() - 1 - back, "10_14");
        (back < 7 ? thisWeek : previousWeek) += cases;
    }
    ExpectedFigures out;
    // Cases per 100,000 people of the band: 30 cases among 60,000 people give 50.
    out.rate = thisWeek * 100000.0 / world.population(area, "10_14");
    // Growth from 20 to 30 cases is 0.5. A previous week without cases cannot be divided by, so it
    // counts as infinite growth if there are cases now and as 0 if both weeks are empty.
    if (previousWeek > 0)
        out.growth = double(thisWeek - previousWeek) / previousWeek;
    else
        out.growth = thisWeek > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    return out;
}

class Screens : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        using tessaly::test::AppFixture;
        // The store starts empty: the first update fills it from the beginning.
        AppFixture::Options options;
        // An early enough start for totals and June figures to be told apart: the twelve days from
        // 20 to 31 May count in the total but not in the figures since 1 June.
        options.service.world.firstDate = "2021-05-20";
        ASSERT_TRUE(AppFixture::start(options));
        // The static members are filled only here, after a successful start, and are meant for use
        // until TearDownTestSuite() stops the application.
        std::tie(service, app, window, list, controller) = AppFixture::parts();
        // Connected without a context object, so it lasts as long as the use case does. The
        // handler touches only a static counter, which outlives the connection.
        QObject::connect(controller->searchUseCase(), &tessaly::stats::SearchUseCase::runFinished,
                         [] { ++runsFinished; });
        // The update ends by searching again; the list is complete once that search has finished.
        std::optional<int> finishedAtUpdateEnd;
        // Keeps the number of searches that had finished when the update ended. A search that
        // ended earlier may have read a store that was only partly filled: if the count is 2 at
        // that moment, the wait below goes on until it is 3.
        QObject::connect(
            controller->updateStatus(), &tessaly::ui::UpdateStatus::finished, controller,
            [&finishedAtUpdateEnd] { finishedAtUpdateEnd = runsFinished; }, Qt::SingleShotConnection);
        ASSERT_TRUE(AppFixture::waitForPopulation());
        ASSERT_TRUE(waitFor([&] { return finishedAtUpdateEnd && runsFinished > *finishedAtUpdateEnd; }, 120000))
            << "the first update and its search did not finish";
        // The population import and the first update overlap, in either order: whichever ends
        // last, the list must come to show the rates of every area by itself.
        ASSERT_TRUE(waitFor([] { return showsRatesForAllAreas(); }, 120000)) << "the list does not show the rates";
        // Figures in the model are not yet rows on the screen. The view makes its delegates later,
        // and tests that click a row need them.
        ASSERT_TRUE(waitFor([] { return showsRows(); })) << "the list shows no rows";
    }

    static void TearDownTestSuite() { tessaly::test::AppFixture::stop(); }

    void TearDown() override
    {
        // Each test leaves the list as it found it, with its search run to the end.
        EXPECT_TRUE(waitFor([] { return !controller->updateStatus()->isLoading(); }, 120000));
        navigate("showList");
        // A failed assertion leaves a test early, so pages may still be open at this point. The
        // bands are reset only once the list is on top, because a change made under a details page
        // is held back until the return.
        EXPECT_TRUE(waitFor([] { return stackSettled(1); }));
        service->setFaults({});
        controller->ageOptions()->setOptions(tessaly::ages::defaultOptions());
        item(list, QStringLiteral("ageChooser"))->setProperty("expanded", false);
        controller->checked()->clear();
        if (controller->areas()->sortOrder() != tessaly::stats::SortOrder{})
            resetSortOrder();
        // A fresh search, waited for, so no earlier run is still going when the next test starts.
        const int finished = runsFinished;
        controller->setSearchString(QString());
        EXPECT_TRUE(waitFor([finished] { return runsFinished > finished; }));
        EXPECT_TRUE(showsRatesForAllAreas());
        // The list shows its rows from the next frame on.
        EXPECT_TRUE(waitFor([] { return showsRows(); }));
    }

    static bool showsRatesForAllAreas()
    {
        const auto &rows = controller->areas()->rows();
        // A list narrowed by a search has fewer rows and fails here. One whose populations or
        // cases are still being read has the rows but not the figures, and fails in the loop.
        if (rows.size() != service->world().areas().size())
            return false;
        for (const auto &area : rows) {
            if (!area.lastWeekCaseRate || !area.lastWeekCaseGrowth)
                return false;
        }
        // The title carries the newest date, so an empty one means that the figures are not
        // complete yet.
        return !controller->title().isEmpty();
    }

    static QQuickItem *stack() { return window->findChild<QQuickItem *>(QStringLiteral("stack")); }

    static bool stackSettled(int depth)
    {
        // The list alone counts as depth 1 and one page on top of it as 2. While the stack is busy
        // with a transition, a page can still be moving and a click could miss its target, so the
        // depth alone is not enough.
        return stack()->property("depth").toInt() == depth && !stack()->property("busy").toBool();
    }

    static QQuickItem *topPage() { return stack()->property("currentItem").value<QQuickItem *>(); }
    // Calls a function of the window's navigator, as the pages do.
    static void navigate(const char *function, const QVariant &argument = QVariant())
    {
        QObject *navigator = window->property("navigator").value<QObject *>();
        // An assertion in a helper ends only the helper. The calling test runs on, and notices
        // when the page it waits for does not appear.
        ASSERT_NE(navigator, nullptr);
        // QML functions take their parameters as QVariant, so the argument is passed as one. An
        // invalid variant means that there is no argument, and the function is called without any.
        const bool called = argument.isValid()
                                ? QMetaObject::invokeMethod(navigator, function, Q_ARG(QVariant, argument))
                                : QMetaObject::invokeMethod(navigator, function);
        ASSERT_TRUE(called) << function;
    }
    // The code of the area whose details are on top, else empty.
    static std::string detailsShown()
    {
        QQuickItem *page = topPage();
        // Another page, or none, gives the empty string, so comparing with a code fails cleanly
        // instead of following a null pointer.
        return page && page->objectName() == "areaDetailsView" ? page->property("areaCode").toString().toStdString()
                                                               : std::string();
    }

    // The first item named `name` in the item tree below `from` that is visible.
    static QQuickItem *item(QQuickItem *from, const QString &name)
    {
        // Accepting null lets lookups be nested: if the outer item is missing, the inner lookup
        // gives null as well.
        if (!from)
            return nullptr;
        for (QQuickItem *child : from->childItems()) {
            // An item counts as visible only if its ancestors are too, so null also means "not
            // shown", and tests use it to prove that something is absent. The search goes down
            // each branch before it moves to the next sibling, and the first match in that order
            // is returned.
            if (child->objectName() == name && child->isVisible())
                return child;
            if (QQuickItem *found = item(child, name))
                return found;
        }
        return nullptr;
    }

    static void click(QQuickItem *target) { tessaly::test::clickItem(window, target); }

    // The delegate that shows row `row` of the area list, or null while it is not made.
    static QQuickItem *listRow(int row)
    {
        auto *view = item(list, QStringLiteral("areaListView"));
        if (!view)
            return nullptr;
        auto *content = view->property("contentItem").value<QQuickItem *>();
        for (QQuickItem *child : content->childItems()) {
            // The content item can hold children that are not rows. Those have no "index" property
            // and give an invalid variant, which toInt() would otherwise turn into 0 and so into a
            // false match for the first row.
            const QVariant index = child->property("index");
            if (index.isValid() && index.toInt() == row && child->isVisible())
                return child;
        }
        return nullptr;
    }

    // Whether the list has laid out rows for its areas (those in view, wherever it is scrolled).
    static bool showsRows()
    {
        auto *view = item(list, QStringLiteral("areaListView"));
        if (!view)
            return false;
        auto *content = view->property("contentItem").value<QQuickItem *>();
        const auto children = content->childItems();
        // One visible row is enough: a view makes delegates only around the part in sight, so
        // asking for all the areas would fail on a long list.
        return std::any_of(children.begin(), children.end(),
                           [](QQuickItem *child) { return child->property("index").isValid() && child->isVisible(); });
    }

    static bool rowChecked(int row)
    {
        auto *model = controller->areas();
        // Asks the model and not the delegate, so the answer also holds for rows that are scrolled
        // out of sight and have no item.
        return model->data(model->index(row), tessaly::ui::AreaListModel::CheckedRole).toBool();
    }

    static void resetSortOrder()
    {
        // From any order, the rate header gives (rate, reverse kept); once more flips it if needed.
        controller->selectSortColumn(AreaListController::NameColumn);
        controller->selectSortColumn(AreaListController::RateColumn);
    }

    static std::vector<std::string> shownNames()
    {
        std::vector<std::string> names;
        for (const auto &area : controller->areas()->rows())
            names.push_back(area.name);
        return names;
    }

    // Static because the test framework builds a new fixture object for each test, while the
    // application behind these pointers is started once.
    static inline tessaly::sampleservice::SampleService *service = nullptr;
    static inline tessaly::TessalyApp *app = nullptr;
    static inline QQuickWindow *window = nullptr;
    static inline QQuickItem *list = nullptr;
    static inline AreaListController *controller = nullptr;
    // It only grows. Tests compare it with a value they took earlier and do not reset it, so a
    // reset cannot hide a search that was still running.
    static inline int runsFinished = 0;
};

} // namespace

TEST_F(Screens, ListShowsEverySampleAreaWithItsRateAndGrowth)
{
    const auto &world = service->world();
    EXPECT_EQ(controller->title().toStdString(), world.dates().back()) << "the title is the newest date";
    QQuickItem *title = item(list, QStringLiteral("title"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->property("text").toString(), controller->title());

    // The list is ordered by rate and the world in its own way, so rows are matched by area code
    // and not by position.
    std::map<std::string, std::size_t> areaByCode;
    for (std::size_t i = 0; i < world.areas().size(); ++i)
        areaByCode[world.areas()[i].code] = i;
    auto *model = controller->areas();
    ASSERT_EQ(model->rowCount(), int(world.areas().size()));
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row);
        const std::string code = model->data(index, tessaly::ui::AreaListModel::AreaIdRole).toString().toStdString();
        ASSERT_TRUE(areaByCode.count(code)) << code;
        const ExpectedFigures expected = expectedFigures(world, areaByCode[code]);
        SCOPED_TRACE(code);
        // The service quotes names that contain a comma; the list shows them without the quotes.
        const std::string name = model->data(index, tessaly::ui::AreaListModel::NameRole).toString().toStdString();
        EXPECT_EQ(name, world.areas()[areaByCode[code]].name);
        // Comparing texts instead of numbers checks the figure together with its formatting, and
        // avoids failures over the last digits of a double.
        EXPECT_EQ(model->data(index, tessaly::ui::AreaListModel::RateTextRole).toString(),
                  tessaly::ui::rateText(expected.rate));
        EXPECT_EQ(model->data(index, tessaly::ui::AreaListModel::GrowthTextRole).toString(),
                  tessaly::ui::growthText(expected.growth));
    }
    // An area without growth would be missing from these statistics, so the full count confirms
    // that all of them have one.
    EXPECT_EQ(controller->growthStats().count, QString::number(world.areas().size()));
}

TEST_F(Screens, TypingInTheSearchFieldNarrowsTheList)
{
    QTest::keyClick(window, Qt::Key_F, Qt::ControlModifier);
    QQuickItem *field = item(list, QStringLiteral("searchField"));
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(waitFor([field] { return field->hasActiveFocus(); })) << "Ctrl+F focuses the search field";

    std::size_t matching = 0;
    // Adds 1 for each name that contains the text, whatever its case. The two assertions after it
    // make sure that some names match and some do not; otherwise an unfiltered or an empty list
    // could pass.
    for (const auto &area : service->world().areas())
        matching += QString::fromStdString(area.name).contains(QStringLiteral("ham"), Qt::CaseInsensitive);
    ASSERT_GT(matching, 0u);
    ASSERT_LT(matching, service->world().areas().size());

    // Typed in mixed case and key by key, so the test covers the way from the field to the search
    // string and a search that ignores case.
    for (char key : std::string("HaM"))
        QTest::keyClick(window, key);
    EXPECT_EQ(controller->searchString(), "HaM");
    ASSERT_TRUE(waitFor([&] { return controller->areas()->rows().size() == matching; }))
        << controller->areas()->rows().size() << " rows instead of " << matching;
    for (const auto &name : shownNames())
        EXPECT_TRUE(QString::fromStdString(name).contains(QStringLiteral("ham"), Qt::CaseInsensitive)) << name;
    EXPECT_EQ(controller->statsHeading(), "10–14 - Selected areas");

    // Select all and one Backspace empty the field whatever it holds. The list then has to return
    // to all areas without any further action.
    QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(window, Qt::Key_Backspace);
    EXPECT_EQ(controller->searchString(), "");
    EXPECT_TRUE(waitFor([] { return showsRatesForAllAreas(); }));
    EXPECT_EQ(controller->statsHeading(), "10–14 - All areas");
}

TEST_F(Screens, ColumnHeadersFollowTheSortTable)
{
    const auto isSorted = [](auto before) {
        const auto &rows = controller->areas()->rows();
        for (std::size_t i = 1; i < rows.size(); ++i) {
            // The comparison must be strict, so that equal neighbours pass. Rates 5, 5, 3 with
            // "greater than" are in order, as neither 5 > 5 nor 3 > 5 holds; 5, 3, 4 fails at the
            // last pair.
            if (before(rows[i], rows[i - 1]))
                return false;
        }
        return true;
    };
    // Where each area stood in the search result, which is the order that equal values have to
    // keep after sorting.
    const auto searchPosition = [] {
        std::map<std::string, std::size_t> position;
        const auto &found = controller->searchUseCase()->areas();
        for (std::size_t i = 0; i < found.size(); ++i)
            position[found[i].id] = i;
        return position;
    };

    // The figures can be read without a check because the suite's start and each TearDown() wait
    // until all areas have both of them.
    EXPECT_TRUE(isSorted([](auto &x, auto &y) { return *x.lastWeekCaseRate > *y.lastWeekCaseRate; }))
        << "highest rate first to begin with";

    struct Step {
        const char *header;
        tessaly::stats::SortOrder order;
    };
    // The steps form a chain, each starting from the order the one before it left. A second click
    // on a header flips the direction, as from {Name, false} to {Name, true}, and moving on to the
    // growth header then keeps it. Reordering the steps would change the expected results.
    const Step steps[] = {
        {"rateHeader", {SortColumn::Rate, true}},      {"nameHeader", {SortColumn::Name, false}},
        {"nameHeader", {SortColumn::Name, true}},      {"growthHeader", {SortColumn::Growth, true}},
        {"growthHeader", {SortColumn::Growth, false}}, {"rateHeader", {SortColumn::Rate, false}},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.header);
        click(item(list, QString::fromLatin1(step.header)));
        // An assertion and not an expectation: with the wrong order, the comparisons that follow
        // would test something else, and so would the steps after this one.
        ASSERT_EQ(controller->areas()->sortOrder(), step.order);
        const bool reverse = step.order.reverse;
        switch (step.order.column) {
        case SortColumn::Name:
            EXPECT_TRUE(isSorted([reverse](auto &x, auto &y) {
                return reverse ? tessaly::stats::nameLessThan(y.name, x.name)
                               : tessaly::stats::nameLessThan(x.name, y.name);
            }));
            break;
        case SortColumn::Rate:
        case SortColumn::Growth: {
            const bool byRate = step.order.column == SortColumn::Rate;
            const auto value = [byRate](const tessaly::stats::Area &a) {
                return byRate ? *a.lastWeekCaseRate : *a.lastWeekCaseGrowth;
            };
            // For figures, not reversed means highest first; for names it means A first. So
            // reversed asks for the lowest figure on top, but for the last name on top.
            EXPECT_TRUE(
                isSorted([&](auto &x, auto &y) { return reverse ? value(x) < value(y) : value(x) > value(y); }));
            // Equal values keep the order the search gave them.
            const auto position = searchPosition();
            const auto &rows = controller->areas()->rows();
            for (std::size_t i = 1; i < rows.size(); ++i) {
                // Equal values are neighbours once the column is sorted, so comparing neighbours
                // covers them. The search order must hold in both directions: reversing the column
                // does not reverse its ties.
                if (value(rows[i]) == value(rows[i - 1])) {
                    EXPECT_LT(position.at(rows[i - 1].id), position.at(rows[i].id)) << rows[i].name;
                }
            }
            break;
        }
        }
    }
}

TEST_F(Screens, AgeSummaryAndMissingRatesOrderedByName)
{
    auto *ages = controller->ageOptions();
    // Index 2 is the only band selected by default, so switching it off leaves none. Without a
    // band no rate can be worked out, which is the state the name order is tested in.
    ages->setEnabled(2, false); // "10_14"
    EXPECT_EQ(controller->ageOptions()->summary(), "No ages selected");
    EXPECT_EQ(controller->statsHeading(), "No ages selected - All areas");
    QQuickItem *button = item(list, QStringLiteral("ageSummaryButton"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->property("text").toString(), "No ages selected");

    // Without rates, the rate column orders by name, in both directions.
    ASSERT_TRUE(waitFor([] {
        const auto &rows = controller->areas()->rows();
        return rows.size() == service->world().areas().size() &&
               std::none_of(rows.begin(), rows.end(), [](auto &a) { return a.lastWeekCaseRate.has_value(); });
    }));
    auto names = shownNames();
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end(), tessaly::stats::nameLessThan));
    EXPECT_EQ(controller->growthStats().count, "0");
    click(item(list, QStringLiteral("rateHeader")));
    names = shownNames();
    // Reading the names backwards and finding them in ascending order means that the list shows
    // them from last to first.
    EXPECT_TRUE(std::is_sorted(names.rbegin(), names.rend(), tessaly::stats::nameLessThan));

    ages->setEnabled(1, true); // "05_09"
    ages->setEnabled(2, true);
    EXPECT_EQ(controller->ageOptions()->summary(), QStringLiteral("5–9, 10–14"));
    // Any text in the search turns "All areas" into "Selected areas". The heading is compared
    // straight away, while the search's bands are waited for.
    controller->setSearchString(QStringLiteral("a"));
    EXPECT_EQ(controller->statsHeading(), "5–9, 10–14 - Selected areas");
    EXPECT_TRUE(waitFor([] {
        return controller->searchUseCase()->ages() == std::vector<std::string>{"05_09", "10_14"};
    }));
}

TEST_F(Screens, EveryBandSelectedInANarrowWindowKeepsTheColumnsInView)
{
    // The summary of nineteen bands is far wider than the window; it must elide, not push the
    // rate and growth columns out of the window.
    struct RestoreSize {
        // The size is stored when the object is made, before the resize, and is put back when the
        // test is left, even by a failed assertion. The other tests share this window.
        QSize size = window->size();
        ~RestoreSize() { window->resize(size); }
    } restore;
    window->resize(600, 700);
    for (int band = 0; band < controller->ageOptions()->count(); ++band)
        controller->ageOptions()->setEnabled(band, true);
    const auto fitsIn = [](QQuickItem *page, const char *name) {
        QQuickItem *inner = item(page, QString::fromLatin1(name));
        // Compares the right edge of the inner item with the width of the page, in the page's own
        // coordinates and with half a pixel to spare. The page must also have shrunk to 600
        // already, so a layout from before the resize cannot pass.
        return inner && page->width() <= 600 &&
               inner->mapRectToItem(page, QRectF(0, 0, inner->width(), inner->height())).right() <= page->width() + 0.5;
    };
    EXPECT_TRUE(waitFor([&] { return fitsIn(list, "areaListView") && fitsIn(list, "ageSummaryButton"); }));
    // The header row is checked by the left edge of its last column: if that starts beyond 600,
    // the column has been pushed out of the window.
    EXPECT_TRUE(waitFor([] {
        return item(list, QStringLiteral("growthHeader")) &&
               item(list, QStringLiteral("growthHeader"))->mapToScene({}).x() < 600;
    }));

    navigate("openDetails", QString::fromStdString(controller->areas()->rows().front().id));
    ASSERT_TRUE(waitFor([] { return stackSettled(2); }));
    QQuickItem *page = topPage();
    EXPECT_TRUE(waitFor([&] { return fitsIn(page, "dateTable") && fitsIn(page, "ageSummaryButton"); }));
}

TEST_F(Screens, AgeChangesOnTheDetailsScreenWaitForTheReturnToTheList)
{
    // Keyboard: into the list, down to the second row, Enter opens it.
    QTest::keyClick(window, Qt::Key_F, Qt::ControlModifier);
    // The first Down moves from the search field to the first row and the second one to the next,
    // which is why the area opened is the one at index 1.
    QTest::keyClick(window, Qt::Key_Down);
    QTest::keyClick(window, Qt::Key_Down);
    const tessaly::stats::Area opened = controller->areas()->rows().at(1);
    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_TRUE(waitFor([] { return stackSettled(2); })) << "Enter did not open the area";
    EXPECT_EQ(detailsShown(), opened.id);
    QQuickItem *page = topPage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->property("title").toString().toStdString(), opened.name);
    auto *details = page->property("controller").value<tessaly::ui::AreaDetailsController *>();
    ASSERT_NE(details, nullptr);
    // The table and the totals can arrive separately. Taking the total while it is still "-" would
    // make the later check for a changed number pass as soon as the first figures came in.
    ASSERT_TRUE(waitFor([details] { return details->rows()->rowCount() > 0 && details->totalCases() != "-"; }));
    EXPECT_EQ(details->rows()->rows().front().date, service->world().dates().back()) << "newest date first";
    const QString casesBefore = details->totalCases();

    // Counts searches started, not finished, so that a search set off by the band change is
    // noticed even if it has not ended yet.
    const auto runs = controller->searchUseCase()->runsStarted();
    click(item(page, QStringLiteral("ageSummaryButton")));
    ASSERT_TRUE(waitFor([page] { return item(page, QStringLiteral("age_05_09")) != nullptr; }));
    click(item(page, QStringLiteral("age_05_09")));
    EXPECT_EQ(details->ageOptions()->summary(), QStringLiteral("5–9, 10–14"));
    EXPECT_TRUE(waitFor([page] {
        return item(page, QStringLiteral("ageSummaryButton"))->property("text").toString() ==
               QStringLiteral("5–9, 10–14");
    })) << "the page's button follows the choice";
    EXPECT_TRUE(waitFor([&] { return details->totalCases() != casesBefore; })) << "the details follow the new bands";
    EXPECT_EQ(controller->searchUseCase()->runsStarted(), runs) << "the list's search waits while a page is on top";

    QTest::keyClick(window, Qt::Key_Escape);
    ASSERT_TRUE(waitFor([] { return stackSettled(1); }));
    EXPECT_EQ(topPage(), list);
    // Exactly one more, neither none nor one for each change made on the page. The count is still
    // the one from before the page's button was clicked.
    EXPECT_EQ(controller->searchUseCase()->runsStarted(), runs + 1) << "returning applies the change once";
    EXPECT_EQ(controller->searchUseCase()->ages(), (std::vector<std::string>{"05_09", "10_14"}));
    EXPECT_EQ(controller->ageOptions()->summary(), QStringLiteral("5–9, 10–14"));
}

TEST_F(Screens, DetailsWithoutBandsShowOnlyTheTableHeader)
{
    navigate("openDetails", QString::fromStdString(controller->areas()->rows().front().id));
    ASSERT_TRUE(waitFor([] { return stackSettled(2); }));
    QQuickItem *page = topPage();
    auto *details = page->property("controller").value<tessaly::ui::AreaDetailsController *>();
    ASSERT_NE(details, nullptr);
    // Rows have to be there first; otherwise finding none after the click would prove nothing.
    ASSERT_TRUE(waitFor([details] { return details->rows()->rowCount() > 0; }));

    // Opened through its property, because this test is about the bands and not about the button
    // that unfolds them.
    item(page, QStringLiteral("ageChooser"))->setProperty("expanded", true);
    ASSERT_TRUE(waitFor([page] { return item(page, QStringLiteral("age_10_14")) != nullptr; }));
    click(item(page, QStringLiteral("age_10_14")));
    EXPECT_EQ(details->rows()->rowCount(), 0) << "no band, no rows";
    EXPECT_EQ(item(page, QStringLiteral("ageSummaryButton"))->property("text").toString(), "No ages selected");
    for (const char *figure : {"totalCases", "totalShare", "juneCases", "juneShare"}) {
        // Each figure has a part called "value", so the figure is found first and its value is
        // looked up inside it.
        QQuickItem *cell = item(page, QString::fromLatin1(figure));
        ASSERT_NE(cell, nullptr) << figure;
        QQuickItem *value = item(cell, QStringLiteral("value"));
        ASSERT_NE(value, nullptr) << figure;
        EXPECT_EQ(value->property("text").toString(), "-") << figure;
    }
    QQuickItem *header = item(page, QStringLiteral("tableHeader"));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(item(header, QStringLiteral("rate"))->property("text").toString(), "7 Day / 100,000");
}

TEST_F(Screens, DetailsWithoutAPositivePopulationShowNoRateAndNoShares)
{
    const auto &world = service->world();
    const tessaly::stats::Area listed = controller->areas()->rows().front();
    std::size_t worldArea = 0;
    // The list's areas all come from this world, so the loop ends at a match. The index is needed
    // because the world is asked by position and the list by code.
    while (world.areas()[worldArea].code != listed.id)
        ++worldArea;
    // The counts come from the sample world directly; June counts every day from the 1st on.
    long long total = 0, june = 0;
    for (std::size_t d = 0; d < world.dates().size(); ++d) {
        const int cases = world.cases(worldArea, d, "10_14");
        total += cases;
        // Dates written as year, month and day sort as text in the same order as in time:
        // "2021-05-31" comes before "2021-06-01".
        if (world.dates()[d] >= "2021-06-01")
            june += cases;
    }

    struct Case {
        const char *name;
        tessaly::stats::PopulationMap populations;
        bool figures; // rates and shares shown
    };
    // The stored populations are the control case. The other two leave nothing to divide by, once
    // because only another band has a record and once because the record says 0.
    const Case cases[] = {
        {"as stored", listed.populationsForAges, true},
        {"no record for the band", {{"05_09", 1000}}, false},
        {"population 0", {{"10_14", 0}}, false},
    };
    // A separate set of options, so the bands of the application's own list are not touched.
    tessaly::ages::AgeOptions ageOptions; // "10_14", the default
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        tessaly::stats::Area area = listed;
        area.populationsForAges = c.populations;
        // The controller is used without a page, since only its figures matter here. It loads
        // nothing visible to the test until activate() is called and the wait below has passed.
        tessaly::ui::AreaDetailsController details(app->services(), area, ageOptions);
        details.activate();
        ASSERT_TRUE(waitFor(
            [&] { return details.rows()->rowCount() == int(world.dates().size()) && details.juneCases() != "-"; }));
        // Counts need no population, so they are the same in all the cases. Only the rates and
        // shares may turn into "-".
        EXPECT_EQ(details.totalCases(), tessaly::ui::caseCountText(total));
        EXPECT_EQ(details.juneCases(), tessaly::ui::caseCountText(june));
        EXPECT_EQ(details.totalShare() != "-", c.figures) << details.totalShare().toStdString();
        EXPECT_EQ(details.juneShare() != "-", c.figures) << details.juneShare().toStdString();
        for (int row = 0; row < details.rows()->rowCount(); ++row) {
            const QModelIndex index = details.rows()->index(row);
            const QString rate = details.rows()->data(index, tessaly::ui::DateRowsModel::RateTextRole).toString();
            EXPECT_EQ(rate != "-", c.figures) << rate.toStdString() << " on row " << row;
            EXPECT_NE(details.rows()->data(index, tessaly::ui::DateRowsModel::WeekTextRole).toString(), "-");
        }
    }
}

TEST_F(Screens, AreasOfOneNameEachOpenTheirOwnDetails)
{
    // Two listed areas given one name: each row still opens its own area, by its code.
    std::vector<tessaly::stats::Area> areas = controller->searchUseCase()->areas();
    ASSERT_GE(areas.size(), 2u);
    areas[1].name = areas[0].name;
    // Copied after the renaming, so both carry the shared name and differ only in their codes.
    const tessaly::stats::Area first = areas[0], second = areas[1];
    // Changes the list's model but not the result kept by the search, so the search in TearDown()
    // brings the real names back.
    controller->areas()->setAreas(areas);
    QQuickItem *view = item(list, QStringLiteral("areaListView"));
    ASSERT_NE(view, nullptr);
    // The model puts the areas in its own order, so positions 0 and 1 of the vector say nothing
    // about their rows.
    const auto rowOf = [](const std::string &code) {
        for (int row = 0; row < controller->areas()->rowCount(); ++row) {
            if (controller->areas()->codeAt(row).toStdString() == code)
                return row;
        }
        return -1;
    };

    enum class How { Click, Enter };
    struct Case {
        const char *name;
        How how;
        tessaly::stats::Area area;
    };
    for (const Case &c : {Case{"click the second", How::Click, second}, Case{"click the first", How::Click, first},
                          Case{"Enter on the second", How::Enter, second}}) {
        SCOPED_TRACE(c.name);
        const int row = rowOf(c.area.id);
        ASSERT_GE(row, 0);
        // The view makes items only near the part in sight. Without scrolling there first,
        // itemAtIndex() would give null for a row further away, and the wait would run out.
        QMetaObject::invokeMethod(view, "positionViewAtIndex", Q_ARG(int, row), Q_ARG(int, 0 /* ListView.Beginning */));
        QQuickItem *rowItem = nullptr;
        ASSERT_TRUE(waitFor([&] {
            QMetaObject::invokeMethod(view, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, rowItem), Q_ARG(int, row));
            return rowItem != nullptr;
        }));
        if (c.how == How::Click) {
            click(rowItem);
        } else {
            view->setProperty("currentIndex", row);
            // Enter opens the view's current row, so the row is made current and the view given
            // the focus before the key is sent.
            view->forceActiveFocus();
            QTest::keyClick(window, Qt::Key_Return);
        }
        ASSERT_TRUE(waitFor([] { return stackSettled(2); }));
        EXPECT_EQ(detailsShown(), c.area.id);
        auto *details = topPage()->property("controller").value<tessaly::ui::AreaDetailsController *>();
        ASSERT_NE(details, nullptr);
        // The title cannot tell the two areas apart, so it is the code that proves which one was
        // opened.
        EXPECT_EQ(details->area().area.id, c.area.id);
        EXPECT_EQ(details->title().toStdString(), first.name);
        QTest::keyClick(window, Qt::Key_Escape);
        ASSERT_TRUE(waitFor([] { return stackSettled(1); }));
    }
    // Leaves no row current, so that tests running later do not start from this one.
    view->setProperty("currentIndex", -1);
}

TEST_F(Screens, AreaNamesShowAsWrittenNotAsMarkup)
{
    // Names come from the download. One that looks like markup shows its characters, as the same
    // name does without the tags around it plus the tags' own width.
    std::vector<tessaly::stats::Area> areas = controller->searchUseCase()->areas();
    ASSERT_GE(areas.size(), 2u);
    areas[0].name = "Avon";
    areas[1].name = "<b>Avon</b>";
    controller->areas()->setAreas(areas);
    QQuickItem *view = item(list, QStringLiteral("areaListView"));
    ASSERT_NE(view, nullptr);
    // Gives -1 for as long as the row, its item or its name is not there, so the waits below try
    // again until a real width can be measured.
    const auto nameWidth = [view](const std::string &code) -> qreal {
        for (int row = 0; row < controller->areas()->rowCount(); ++row) {
            if (controller->areas()->codeAt(row).toStdString() != code)
                continue;
            QMetaObject::invokeMethod(view, "positionViewAtIndex", Q_ARG(int, row), Q_ARG(int, 0));
            QQuickItem *rowItem = nullptr;
            QMetaObject::invokeMethod(view, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, rowItem), Q_ARG(int, row));
            QQuickItem *name = item(rowItem, QStringLiteral("name"));
            return name ? name->property("contentWidth").toReal() : -1;
        }
        return -1;
    };
    qreal plain = -1, tagged = -1;
    // The width is stored inside the condition, so the value used afterwards is the very one that
    // ended the wait.
    ASSERT_TRUE(waitFor([&] { return (plain = nameWidth(areas[0].id)) > 0; }));
    ASSERT_TRUE(waitFor([&] { return (tagged = nameWidth(areas[1].id)) > 0; }));
    // As markup, "<b>Avon</b>" would be a bold "Avon": barely wider than the plain one.
    EXPECT_GT(tagged, 2 * plain);
}

TEST_F(Screens, KeysMoveThroughTheList)
{
    QQuickItem *view = item(list, QStringLiteral("areaListView"));
    ASSERT_NE(view, nullptr);
    const int count = view->property("count").toInt();
    QTest::keyClick(window, Qt::Key_F, Qt::ControlModifier);
    QTest::keyClick(window, Qt::Key_Down);
    ASSERT_TRUE(view->hasActiveFocus()) << "Down leaves the search field for the list";
    struct Step {
        Qt::Key key;
        int index;
    };
    // The expected jump is the view's height divided by 32, less one, and at least 1. A height of
    // 640 gives 20 - 1 = 19, so from row 0 Page Down should land on 19 and the Down after it on
    // 20.
    const int page = view->property("currentIndex").toInt() + std::max(1, int(view->height() / 32) - 1);
    for (const Step &step : {Step{Qt::Key_PageDown, page}, Step{Qt::Key_Down, page + 1}, Step{Qt::Key_End, count - 1},
                             Step{Qt::Key_Home, 0}}) {
        // The steps build on each other: Down is expected one below where Page Down stopped, and
        // the last step ends on row 0, where the Up that follows has to leave the list.
        QTest::keyClick(window, step.key);
        EXPECT_EQ(view->property("currentIndex").toInt(), step.index) << "after key " << step.key;
    }
    QTest::keyClick(window, Qt::Key_Up);
    EXPECT_TRUE(item(list, QStringLiteral("searchField"))->hasActiveFocus())
        << "Up from the first row returns to the search";
}

TEST_F(Screens, GrowthPageOpensAndGoesBack)
{
    click(item(list, QStringLiteral("statsButton")));
    ASSERT_TRUE(waitFor([] { return stackSettled(2); }));
    EXPECT_EQ(topPage()->objectName(), "growthStatsView");
    QQuickItem *page = topPage();
    EXPECT_EQ(page->property("title").toString(), "Change since previous week");
    EXPECT_EQ(page->property("heading").toString(), "10–14 - All areas");
    // The lookup skips hidden items, so finding the details means that they are shown.
    EXPECT_NE(item(page, QStringLiteral("details")), nullptr) << "a full list has the histogram and quintiles";
    click(item(page, QStringLiteral("backButton")));
    ASSERT_TRUE(waitFor([] { return stackSettled(1); }));
    EXPECT_EQ(topPage(), list);
}

TEST_F(Screens, DetailsOpenForAnyAreaCode)
{
    // A copy, because the search further down replaces the rows it comes from.
    const tessaly::stats::Area hidden = controller->areas()->rows().at(1);
    const QString hiddenCode = QString::fromStdString(hidden.id);
    // The details of the listed area, to hold the unlisted ones against.
    navigate("openDetails", hiddenCode);
    ASSERT_TRUE(waitFor([] { return stackSettled(2); }));
    auto *details = topPage()->property("controller").value<tessaly::ui::AreaDetailsController *>();
    ASSERT_NE(details, nullptr);
    ASSERT_TRUE(waitFor([details] { return details->totalShare() != "-"; }));
    // Kept as the measure for the second visit, when the list no longer holds the area. Both
    // visits have to end in the same figures.
    const QString listedCases = details->totalCases(), listedShare = details->totalShare();
    navigate("back");
    ASSERT_TRUE(waitFor([] { return stackSettled(1); }));

    // A search that leaves the area out: its name and populations are read from the store.
    const int finished = runsFinished;
    controller->setSearchString(QString::fromStdString(controller->areas()->rows().at(0).name));
    ASSERT_TRUE(waitFor([finished] { return runsFinished > finished; }));
    // The area must really be gone from the list; otherwise the page could take its name and
    // populations from there and the store would not be tested.
    ASSERT_TRUE(waitFor([&] { return !controller->areas()->areaWithCode(hiddenCode) && showsRows(); }));
    navigate("openDetails", hiddenCode);
    ASSERT_TRUE(waitFor([] { return stackSettled(2); }));
    details = topPage()->property("controller").value<tessaly::ui::AreaDetailsController *>();
    ASSERT_NE(details, nullptr);
    // The page opens before the area is known, so the title is waited for. The populations are
    // compared after it, as they come with the name.
    EXPECT_TRUE(waitFor([&] { return details->title().toStdString() == hidden.name; }));
    EXPECT_EQ(details->area().area.populationsForAges, hidden.populationsForAges);
    EXPECT_TRUE(waitFor([&] { return details->totalCases() == listedCases && details->totalShare() == listedShare; }))
        << details->totalCases().toStdString() << " " << details->totalShare().toStdString();
    EXPECT_EQ(details->errorText(), "");
    QTest::keyClick(window, Qt::Key_Escape);
    ASSERT_TRUE(waitFor([] { return stackSettled(1); }));

    // The heat map of the same area, from the navigator alone.
    navigate("openHeatMap", hiddenCode);
    ASSERT_TRUE(waitFor([] { return stackSettled(2); }));
    QQuickItem *tabs = item(topPage(), QStringLiteral("chartTabs"));
    ASSERT_NE(tabs, nullptr);
    // The second tab is the heat map. Opening a page through openHeatMap has to select it without
    // a click.
    EXPECT_EQ(tabs->property("currentIndex").toInt(), 1);
    EXPECT_NE(item(topPage(), QStringLiteral("ageHeatMapView")), nullptr);
    navigate("back");
    ASSERT_TRUE(waitFor([] { return stackSettled(1); }));

    // A code no area has: the page says so, with nothing to show.
    navigate("openDetails", QStringLiteral("E99999999"));
    ASSERT_TRUE(waitFor([] { return stackSettled(2); }));
    details = topPage()->property("controller").value<tessaly::ui::AreaDetailsController *>();
    ASSERT_NE(details, nullptr);
    EXPECT_TRUE(waitFor([details] { return !details->errorText().isEmpty(); }));
    EXPECT_EQ(details->errorText(), "No area has the code \"E99999999\".");
    QQuickItem *error = item(topPage(), QStringLiteral("errorText"));
    ASSERT_NE(error, nullptr) << "the message shows";
    EXPECT_EQ(error->property("text").toString(), details->errorText());
    // With no name to show, the code itself serves as the title.
    EXPECT_EQ(details->title(), "E99999999");
    EXPECT_FALSE(details->area().valid);
    EXPECT_EQ(details->rows()->rowCount(), 0);
    QTest::keyClick(window, Qt::Key_Escape);
    ASSERT_TRUE(waitFor([] { return stackSettled(1); }));
}

TEST_F(Screens, BackReturnsTheFocusToTheOpenedRow)
{
    QQuickItem *view = item(list, QStringLiteral("areaListView"));
    ASSERT_NE(view, nullptr);
    QTest::keyClick(window, Qt::Key_F, Qt::ControlModifier);
    for (int step = 0; step < 3; ++step)
        QTest::keyClick(window, Qt::Key_Down);
    // The row is read from the view and not assumed, so the test only needs some row to be current
    // when Enter is pressed.
    const int row = view->property("currentIndex").toInt();
    ASSERT_GE(row, 0);
    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_TRUE(waitFor([] { return stackSettled(2); }));
    EXPECT_EQ(detailsShown(), controller->areas()->codeAt(row).toStdString());
    QTest::keyClick(window, Qt::Key_Escape);
    ASSERT_TRUE(waitFor([] { return stackSettled(1); }));
    // The focus may come back a little after the transition has ended, so it is waited for. The
    // current row has to be the same one, or the next key would move from somewhere else.
    EXPECT_TRUE(waitFor([view] { return view->hasActiveFocus(); })) << "the list has the keys again";
    EXPECT_EQ(view->property("currentIndex").toInt(), row);
    view->setProperty("currentIndex", -1);
}

TEST_F(Screens, OnlyTheUpdateButtonStartsAnotherUpdate)
{
    // The service's own record of requests reveals an update even if it would be over before
    // isLoading() could be read.
    const auto requestsBefore = service->requests().size();
    navigate("openGrowth");
    ASSERT_TRUE(waitFor([] { return stackSettled(2); }));
    QTest::keyClick(window, Qt::Key_Left, Qt::AltModifier);
    ASSERT_TRUE(waitFor([] { return stackSettled(1); })) << "Alt+Left goes back";
    EXPECT_FALSE(controller->updateStatus()->isLoading());
    EXPECT_EQ(service->requests().size(), requestsBefore) << "returning to the list starts no update";

    // Three days are fetched again, slowly, so the update lasts while the button is watched.
    service->setFaults({tessaly::sampleservice::Fault{tessaly::sampleservice::Fault::Kind::Slow, 0}});
    const auto &dates = service->world().dates();
    // Telling the updater that the fourth newest date is the latest one stored leaves three days
    // to fetch. With the true date there might be too little to do for the button to be watched.
    app->services().updater().setNewestCasesDate(dates[dates.size() - 4]);
    QQuickItem *button = item(list, QStringLiteral("updateButton"));
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isEnabled());
    bool finished = false;
    // Connected before the click, so the end of the update cannot be missed. The connection
    // removes itself after one signal, and the captured flag is a local of this test.
    QObject::connect(
        controller->updateStatus(), &tessaly::ui::UpdateStatus::finished, button, [&finished] { finished = true; },
        Qt::SingleShotConnection);
    click(button);
    EXPECT_TRUE(controller->updateStatus()->isLoading());
    bool enabledWhileLoading = false;
    bool sawProgress = false;
    EXPECT_TRUE(waitFor(
        [&] {
            // The condition is evaluated again and again while the update runs, so it doubles as
            // the observer. Once the update has finished, an enabled button is right, hence the
            // first half of the check.
            if (!finished && button->isEnabled())
                enabledWhileLoading = true;
            // The bar needs to be seen once, and it is gone again by the end, so sightings are
            // collected over all the rounds.
            sawProgress |= item(list, QStringLiteral("progressView")) != nullptr;
            return finished;
        },
        120000));
    EXPECT_FALSE(enabledWhileLoading) << "the button stays disabled until the update ends";
    EXPECT_TRUE(sawProgress) << "the progress bar shows during the update";
    EXPECT_TRUE(button->isEnabled());
    EXPECT_GT(service->requests().size(), requestsBefore);
    EXPECT_EQ(item(list, QStringLiteral("progressView")), nullptr) << "no bar once the update has ended";
}

TEST_F(Screens, FailedUpdateShowsWhatFailedAndRetryWorks)
{
    using tessaly::sampleservice::Fault;
    service->setFaults({Fault{Fault::Kind::Status, 0, 503}});
    QQuickItem *button = item(list, QStringLiteral("updateButton"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(item(list, QStringLiteral("updateMessage")), nullptr) << "no message before a failure";
    const auto runs = controller->searchUseCase()->runsStarted();
    // Three states in one: empty while the update runs, then true or false. A plain bool could not
    // tell "not yet" from "failed".
    std::optional<bool> succeeded;
    QObject::connect(
        controller->updateStatus(), &tessaly::ui::UpdateStatus::finished, button,
        [&succeeded](bool ok) { succeeded = ok; }, Qt::SingleShotConnection);
    click(button);
    ASSERT_TRUE(waitFor([&] { return succeeded.has_value(); }, 60000));
    EXPECT_FALSE(*succeeded);
    // The error's description, the line the log gets for it.
    const QString error = controller->updateStatus()->property("error").toString();
    // Only the beginning is compared, because the rest of the message holds the service's address,
    // which differs from run to run.
    EXPECT_TRUE(error.startsWith("The case service answered 503 for http://")) << error.toStdString();
    EXPECT_FALSE(controller->updateStatus()->isLoading());
    EXPECT_TRUE(button->isEnabled());
    EXPECT_GT(controller->searchUseCase()->runsStarted(), runs) << "the list searches again after the update";

    // The window says what failed, and that nothing stored was lost, with a Retry action.
    ASSERT_TRUE(waitFor([] { return item(list, QStringLiteral("updateMessage")) != nullptr; }));
    QQuickItem *text = item(list, QStringLiteral("updateMessageText"));
    ASSERT_NE(text, nullptr);
    // The message names the page and leaves out the address, which appears only in the longer
    // error text checked above.
    EXPECT_EQ(text->property("text").toString(),
              "The case service answered 503 on page 1. Nothing already stored was lost.");
    QQuickItem *retry = item(list, QStringLiteral("updateMessageButton"));
    ASSERT_NE(retry, nullptr);
    EXPECT_EQ(retry->property("text").toString(), "Retry");
    EXPECT_TRUE(waitFor([] { return showsRatesForAllAreas(); })) << "the stored figures stay listed";

    // Retry once the service is well again: the update succeeds and the message goes.
    service->setFaults({});
    // The old result has to go before the retry, or the wait would end at once on the failure. The
    // first connection is used up as well, so a new one is made.
    succeeded.reset();
    QObject::connect(
        controller->updateStatus(), &tessaly::ui::UpdateStatus::finished, button,
        [&succeeded](bool ok) { succeeded = ok; }, Qt::SingleShotConnection);
    click(retry);
    ASSERT_TRUE(waitFor([&] { return succeeded.has_value(); }, 60000));
    EXPECT_TRUE(*succeeded);
    EXPECT_TRUE(waitFor([] { return item(list, QStringLiteral("updateMessage")) == nullptr; }));
    EXPECT_EQ(controller->updateStatus()->error(), "");
}

TEST_F(Screens, AnUpdateStoppedAtThePageLimitOffersToContinue)
{
    // Three days fetched again in pages of 30 lines: more pages than one update asks for.
    const std::size_t pageSize = service->pageSize();
    // The service is shared, so its page size was kept above and is put back further down. Small
    // pages are what makes three days exceed the limit.
    service->setPageSize(30);
    const auto &dates = service->world().dates();
    auto &updater = app->services().updater();
    updater.setNewestCasesDate(dates[dates.size() - 4]);
    std::optional<bool> succeeded;
    QObject::connect(
        controller->updateStatus(), &tessaly::ui::UpdateStatus::finished, controller,
        [&succeeded](bool ok) { succeeded = ok; }, Qt::SingleShotConnection);
    controller->updateStatus()->startUpdate();
    ASSERT_TRUE(waitFor([&] { return succeeded.has_value(); }, 120000));
    EXPECT_TRUE(*succeeded);
    // Success here means that the pages asked for were stored. Moving the date forward now would
    // make the next update skip the rows still waiting, so it has to stay where it was.
    EXPECT_EQ(updater.newestCasesDate(), dates[dates.size() - 4]) << "the date waits for the rest of the pages";
    ASSERT_TRUE(waitFor([] { return item(list, QStringLiteral("updateMessage")) != nullptr; }));
    EXPECT_TRUE(item(list, QStringLiteral("updateMessageText"))
                    ->property("text")
                    .toString()
                    .startsWith("More case data is waiting"));
    QQuickItem *action = item(list, QStringLiteral("updateMessageButton"));
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->property("text").toString(), "Continue");

    succeeded.reset();
    QObject::connect(
        controller->updateStatus(), &tessaly::ui::UpdateStatus::finished, controller,
        [&succeeded](bool ok) { succeeded = ok; }, Qt::SingleShotConnection);
    click(action);
    ASSERT_TRUE(waitFor([&] { return succeeded.has_value(); }, 120000));
    // Put back before the remaining checks, since later updates in the suite use the same service.
    service->setPageSize(pageSize);
    EXPECT_TRUE(*succeeded);
    // Only now have all the pages been fetched, so the date moves to the newest one.
    EXPECT_EQ(updater.newestCasesDate(), dates.back());
    EXPECT_TRUE(waitFor([] { return item(list, QStringLiteral("updateMessage")) == nullptr; }));
}

// A running update is cancelled at once by the button beside its progress and by Escape: it ends
// as cancelled, not as a failure, and the list keeps what was stored. A connection that fails says
// why, with the technical detail behind Details and in the message's tooltip.
TEST_F(Screens, CancelEndsAnUpdateAndAFailureSaysWhy)
{
    using tessaly::sampleservice::Fault;
    // Page 1 sends its header line and then nothing: the update runs until it is cancelled, or
    // until the 30 s without data end it as a failure.
    service->setFaults({Fault{Fault::Kind::Stall, 1}});
    // Runs one update from start to end and returns how it finished. The callback is called after
    // the start and before the wait, which is the moment to cancel. Each call makes its own
    // single-shot connection, so results of different updates do not mix.
    const auto finishUpdate = [](const std::function<void()> &during) {
        std::optional<bool> succeeded;
        QObject::connect(
            controller->updateStatus(), &tessaly::ui::UpdateStatus::finished, controller,
            [&succeeded](bool ok) { succeeded = ok; }, Qt::SingleShotConnection);
        controller->updateStatus()->startUpdate();
        during();
        EXPECT_TRUE(waitFor([&] { return succeeded.has_value(); }, 120000));
        // If no result came in time this gives true, so a caller that expects a failed or
        // cancelled update does not pass by accident.
        return succeeded.value_or(true);
    };
    for (const bool byEscape : {false, true}) {
        SCOPED_TRACE(byEscape ? "Escape" : "Cancel button");
        // Counted anew in each round, so that the request waited for belongs to this update and
        // not to the one before it.
        const std::size_t requests = service->requests().size();
        const bool succeeded = finishUpdate([&] {
            // Both are needed before cancelling: the request shows that the service has been
            // reached, and the progress view holds the button to be clicked.
            ASSERT_TRUE(waitFor([&] {
                return service->requests().size() > requests && item(list, QStringLiteral("progressView")) != nullptr;
            }));
            if (byEscape)
                QTest::keyClick(window, Qt::Key_Escape);
            else
                click(item(list, QStringLiteral("cancelUpdateButton")));
        });
        EXPECT_FALSE(succeeded);
        // A cancelled update reports no success and no failure either. The two together set it
        // apart from an update that went wrong.
        EXPECT_FALSE(controller->updateStatus()->failed()) << "a cancel is not a failure";
        EXPECT_EQ(controller->updateStatus()->error(), "");
        ASSERT_TRUE(waitFor([] { return item(list, QStringLiteral("updateMessage")) != nullptr; }));
        EXPECT_EQ(item(list, QStringLiteral("updateMessageText"))->property("text").toString(),
                  "Update cancelled. The case data stored before it was cancelled is kept.");
        EXPECT_EQ(item(list, QStringLiteral("updateDetailsButton")), nullptr) << "a cancel has no details";
        EXPECT_EQ(item(list, QStringLiteral("progressView")), nullptr);
        EXPECT_TRUE(waitFor([] { return showsRatesForAllAreas(); })) << "the stored figures stay listed";
    }
    service->setFaults({});

    auto &updater = app->services().updater();
    const std::string endpoint = updater.caseDataEndpoint();
    updater.setCaseDataEndpoint("http://127.0.0.1:1");
    EXPECT_FALSE(finishUpdate([] {}));
    // Restored as soon as the update has ended and before the checks, because an assertion could
    // leave the test and the next update would then look for the service in the wrong place.
    updater.setCaseDataEndpoint(endpoint);
    EXPECT_TRUE(controller->updateStatus()->failed());
    ASSERT_TRUE(waitFor([] { return item(list, QStringLiteral("updateMessage")) != nullptr; }));
    QQuickItem *text = item(list, QStringLiteral("updateMessageText"));
    EXPECT_EQ(text->property("text").toString(), "The case service could not be reached on page 1: the connection was "
                                                 "refused. Nothing already stored was lost.");
    // The short message is for reading and this longer text is the detail behind it. The same
    // string has to turn up unfolded on the page and in the tooltip.
    const QString detail = controller->updateStatus()->error();
    EXPECT_TRUE(detail.contains("Failed to connect to 127.0.0.1 port 1")) << detail.toStdString();
    // Folded away until asked for.
    EXPECT_EQ(item(list, QStringLiteral("updateErrorText")), nullptr);
    click(item(list, QStringLiteral("updateDetailsButton")));
    ASSERT_TRUE(waitFor([] { return item(list, QStringLiteral("updateErrorText")) != nullptr; }));
    EXPECT_EQ(item(list, QStringLiteral("updateErrorText"))->property("text").toString(), detail);
    QString tooltip;
    for (QObject *child : text->children()) {
        // The tooltip is an attached object without a public C++ type, so it is recognised by its
        // class name among the children of the text item.
        if (QByteArray(child->metaObject()->className()) == "QQuickToolTipAttached")
            tooltip = child->property("text").toString();
    }
    EXPECT_EQ(tooltip, detail);

    // A clean update clears the message for the tests after this one.
    EXPECT_TRUE(finishUpdate([] {}));
    EXPECT_TRUE(waitFor([] { return item(list, QStringLiteral("updateMessage")) == nullptr; }));
}

TEST_F(Screens, ExportFromTheWindowWritesWhatTheToolWrites)
{
    using tessaly::test::runExport;
    // The list as shown: two bands, a search and a reversed growth order.
    auto options = tessaly::ages::defaultOptions();
    // Sets each band, on or off, so the result is these two bands whatever the defaults are.
    for (auto &option : options)
        option.isEnabled = option.age == "05_09" || option.age == "10_14";
    int finished = runsFinished;
    controller->ageOptions()->setOptions(options);
    controller->setSearchString(QStringLiteral("ham"));
    // Changing the bands and changing the search text can each start a search. The first one
    // finishing would already raise the count, so the test also waits until none is in flight;
    // otherwise the export could hold the wrong rows.
    ASSERT_TRUE(waitFor([&] { return runsFinished > finished && controller->searchUseCase()->runsInFlight() == 0; }));
    // Chosen twice on purpose: the first call moves to the growth column and the second flips its
    // direction.
    controller->selectSortColumn(AreaListController::GrowthColumn);
    controller->selectSortColumn(AreaListController::GrowthColumn);
    ASSERT_EQ(controller->areas()->sortOrder(), (tessaly::stats::SortOrder{SortColumn::Growth, true}));

    QTemporaryDir folder;
    const QString listFile = folder.filePath(QStringLiteral("list.csv"));
    // exportCsv() returns the error text, so an empty string means that the file was written.
    ASSERT_EQ(controller->listExport()->exportCsv(QUrl::fromLocalFile(listFile)), "");
    QFile written(listFile);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const std::string fromWindow = written.readAll().toStdString();
    // The options repeat the state of the window: bands, search text, column and direction.
    // Changing one side without the other makes the outputs differ.
    const auto tool = runExport({"--ages", "05_09,10_14", "--search", "ham", "--order", "growth", "--reverse"});
    ASSERT_EQ(tool.exitCode, 0) << tool.err;
    EXPECT_EQ(fromWindow, tool.out);
    // Two empty outputs would be equal too. Finding the first area's name makes sure that there is
    // content to compare.
    EXPECT_NE(fromWindow.find(controller->areas()->rows().front().name), std::string::npos);

    // Ctrl+C copies the selected row as the row shows it, under a heading line that says what
    // the figures are: the bands and the week they were counted for.
    list->forceActiveFocus();
    QQuickItem *listView = item(list, QStringLiteral("areaListView"));
    ASSERT_NE(listView, nullptr);
    listView->setProperty("currentIndex", 0);
    listView->forceActiveFocus();
    // Emptied first, so that text left by an earlier copy cannot be taken for the result of this
    // one.
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(window, Qt::Key_C, Qt::ControlModifier);
    const QString fromShortcut = QGuiApplication::clipboard()->text();
    const auto &first = controller->areas()->rows().front();
    const QString copied = "Area\tCode\tAges\tWeek to\tLast week cases / 100,000\t%age growth in last week\n" +
                           QString::fromStdString(first.name) + "\t" + QString::fromStdString(first.id) +
                           "\t5–9, 10–14\t" + controller->searchUseCase()->lastDateText() + "\t" +
                           tessaly::ui::rateText(first.lastWeekCaseRate) + "\t" +
                           tessaly::ui::growthText(first.lastWeekCaseGrowth);
    EXPECT_FALSE(controller->searchUseCase()->lastDateText().isEmpty());
    EXPECT_EQ(fromShortcut, copied);
    // The shortcut and the direct call have to give the same text, which ties the key to the row
    // that is current.
    EXPECT_EQ(controller->listExport()->copyRow(0), copied);

    // The details screen's series, against the tool's --area for the same bands.
    navigate("openDetails", QString::fromStdString(first.id));
    ASSERT_TRUE(waitFor([] { return stackSettled(2); }));
    auto *details = topPage()->property("controller").value<tessaly::ui::AreaDetailsController *>();
    ASSERT_NE(details, nullptr);
    ASSERT_TRUE(waitFor([details] { return details->rows()->rowCount() > 0 && details->totalCases() != "-"; }));
    const QString seriesFile = folder.filePath(QStringLiteral("series.csv"));
    ASSERT_EQ(details->exportCsv(QUrl::fromLocalFile(seriesFile)), "");
    QFile series(seriesFile);
    ASSERT_TRUE(series.open(QIODevice::ReadOnly));
    const auto toolSeries = runExport({"--area", QString::fromStdString(first.id), "--ages", "05_09,10_14"});
    ASSERT_EQ(toolSeries.exitCode, 0) << toolSeries.err;
    EXPECT_EQ(series.readAll().toStdString(), toolSeries.out);
}

TEST_F(Screens, DetailsChartShowsTheSeriesAndFollowsTheBands)
{
    navigate("openDetails", QString::fromStdString(controller->areas()->rows().front().id));
    ASSERT_TRUE(waitFor([] { return stackSettled(2); }));
    QQuickItem *page = topPage();
    auto *details = page->property("controller").value<tessaly::ui::AreaDetailsController *>();
    ASSERT_NE(details, nullptr);
    const int days = int(service->world().dates().size());
    // Waits for one row per date of the world and not just for some rows, because the chart's
    // indices below are counted from the full number of days.
    ASSERT_TRUE(waitFor([details, days] { return details->rows()->rowCount() == days; }));
    auto *chart = qobject_cast<tessaly::ui::SeriesChart *>(item(page, QStringLiteral("seriesChart")));
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->count(), days);
    EXPECT_EQ(chart->shownCount(), std::min(90, days)) << "the last 90 days first";
    // The part shown ends at the newest day. With 120 days, 90 are shown and the first of them has
    // index 30; with 60, all are shown from index 0.
    EXPECT_EQ(chart->firstShown() + chart->shownCount(), days);
    EXPECT_FALSE(chart->dateTickList().isEmpty());

    // Keys pick days; the readout above the plot names the day's figures as the table shows them.
    chart->forceActiveFocus();
    QTest::keyClick(window, Qt::Key_Left);
    // With no day picked yet, Left starts at the newest one. The chart counts from the oldest day,
    // so that is its last index, while the table has the same day in its first row.
    EXPECT_EQ(chart->currentIndex(), days - 1);
    const auto &newest = details->rows()->rows().front();
    EXPECT_EQ(chart->currentDate().toStdString(), newest.date);
    EXPECT_EQ(chart->currentRate(), tessaly::ui::rateText(newest.lastWeekCaseRate));
    QQuickItem *readout = item(page, QStringLiteral("chartReadout"));
    ASSERT_NE(readout, nullptr);
    EXPECT_TRUE(readout->property("text").toString().startsWith(QString::fromStdString(newest.date)));
    // Ctrl+C copies the picked day as the table row shows it.
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(window, Qt::Key_C, Qt::ControlModifier);
    const QString copied = QGuiApplication::clipboard()->text();
    // Both ways of copying use the chart's index, so the day is days - 1 here and not row 0 of the
    // table.
    EXPECT_EQ(copied, details->copyDay(days - 1));
    const QStringList copiedLines = copied.split('\n');
    ASSERT_EQ(copiedLines.size(), 2) << copied.toStdString();
    EXPECT_EQ(copiedLines[0], "Area\tCode\tAges\tDate\tDay\t7 Day\t7 Day / 100,000");
    EXPECT_TRUE(copiedLines[1].startsWith(details->title() + "\t" + details->areaCode() + "\t" +
                                          details->ageOptions()->summary() + "\t" +
                                          QString::fromStdString(newest.date) + "\t"))
        << copied.toStdString();
    click(item(page, QStringLiteral("range0")));
    EXPECT_EQ(chart->shownCount(), days) << "\"All\" shows the whole history";

    // Another band: the chart shows the new series.
    const auto before = chart->series();
    item(page, QStringLiteral("ageChooser"))->setProperty("expanded", true);
    ASSERT_TRUE(waitFor([page] { return item(page, QStringLiteral("age_05_09")) != nullptr; }));
    click(item(page, QStringLiteral("age_05_09")));
    // The day count is the same for any band, so it cannot show that the new series has arrived.
    // The series itself must differ from the old one.
    ASSERT_TRUE(waitFor([&] { return !(chart->series() == before) && chart->count() == days; }));
    // The rows are read from the back because the table has the newest day first and the chart the
    // oldest.
    EXPECT_EQ(chart->series().days(), std::vector(details->rows()->rows().rbegin(), details->rows()->rows().rend()));
}

TEST_F(Screens, DetailsHeatMapShowsEveryBandByWeek)
{
    const auto &world = service->world();
    const tessaly::stats::Area listed = controller->areas()->rows().front();
    std::size_t worldArea = 0;
    while (world.areas()[worldArea].code != listed.id)
        ++worldArea;
    // The map the computation makes from the sample world's rows of the area.
    std::vector<tessaly::store::AreaAgeDateCases> rows;
    // One entry for each band on each date, in the form the store's rows have. The expected map is
    // thus computed from the world and does not depend on the database.
    for (std::size_t d = 0; d < world.dates().size(); ++d) {
        for (const std::string &band : tessaly::ages::ageBands())
            rows.push_back({band, listed.id, world.cases(worldArea, d, band), world.dates()[d]});
    }
    const auto expected = tessaly::series::makeAgeHeatMap(rows, listed.populationsForAges, tessaly::ages::ageBands());

    navigate("openDetails", QString::fromStdString(listed.id));
    ASSERT_TRUE(waitFor([] { return stackSettled(2); }));
    QQuickItem *page = topPage();
    click(item(page, QStringLiteral("heatMapTab")));
    auto *chart = qobject_cast<tessaly::ui::AgeHeatMapChart *>(item(page, QStringLiteral("ageHeatMap")));
    ASSERT_NE(chart, nullptr) << "the tab shows the heat map";
    EXPECT_EQ(item(page, QStringLiteral("seriesChart")), nullptr) << "in place of the series chart";
    // The map is read after the tab is opened, so its week count is waited for before the contents
    // are compared.
    ASSERT_TRUE(waitFor([&] { return chart->count() == int(expected.weeks.size()); }));
    EXPECT_EQ(chart->heatMap().map(), expected);
    // All the bands are drawn, but only the selected one is marked. The map does not shrink to the
    // selection as the series chart's figures do.
    EXPECT_EQ(chart->markedAges(), QStringList{"10_14"});
    EXPECT_EQ(chart->firstShown() + chart->shownCount(), chart->count()) << "the newest week at the right";

    // The keys pick the newest week of the chosen band; the readout names band, week and figures.
    // The key goes to the map itself: what this checks is the cell it picks and the readout.
    chart->forceActiveFocus();
    QKeyEvent left(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
    QCoreApplication::sendEvent(chart, &left);
    // The expected weeks start with the newest. Its cells follow the order of the bands, so index
    // 2 is "10_14", the band the cursor is expected on.
    const auto &newest = expected.weeks.front();
    EXPECT_EQ(chart->currentWeekEnding().toStdString(), newest.weekEnding);
    EXPECT_EQ(chart->currentAge(), "10–14");
    QQuickItem *readout = item(page, QStringLiteral("heatMapReadout"));
    ASSERT_NE(readout, nullptr);
    EXPECT_EQ(readout->property("text").toString(),
              QStringLiteral("Ages 10–14, week ending %1: %2 cases, %3 per 100,000")
                  .arg(QString::fromStdString(newest.weekEnding), tessaly::ui::caseCountText(newest.cells[2].cases),
                       tessaly::ui::rateText(newest.cells[2].rate)));
    click(item(page, QStringLiteral("heatRange0")));
    EXPECT_EQ(chart->shownCount(), chart->count()) << "\"All\" shows the whole history";
}

TEST_F(Screens, AnEmptyListSaysWhy)
{
    EXPECT_EQ(controller->updateStatus()->emptyListText(), "") << "a list with rows needs no words";
    const int finished = runsFinished;
    controller->setSearchString(QStringLiteral("no such area"));
    // The row count alone is not enough to wait for: a finished search after this point shows that
    // the empty list belongs to the new text.
    ASSERT_TRUE(waitFor([finished] { return runsFinished > finished && controller->areas()->rowCount() == 0; }));
    EXPECT_EQ(controller->updateStatus()->emptyListText(), "No area name or code contains \"no such area\".");
    QQuickItem *text = item(list, QStringLiteral("emptyListText"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->property("text").toString(), controller->updateStatus()->emptyListText());
}

TEST_F(Screens, ChecksAreLimitedToFiveAndKeptThroughSearchAndSorting)
{
    QQuickItem *view = item(list, QStringLiteral("areaListView"));
    ASSERT_NE(view, nullptr);
    QQuickItem *compare = item(list, QStringLiteral("compareButton"));
    ASSERT_NE(compare, nullptr);
    EXPECT_FALSE(compare->isEnabled()) << "nothing to compare yet";
    // Reads the list as it is at the time of the call. After a search or a new order the same row
    // number can stand for another area.
    const auto code = [](int row) { return controller->areas()->codeAt(row); };
    QQuickItem *hint = item(list, QStringLiteral("checkNote"));
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->property("text").toString(), "Check up to 5 areas (Space or Ctrl+click) to compare them");

    // The box checks a row, Ctrl+click checks one, Space checks the current one.
    click(item(listRow(0), QStringLiteral("check")));
    // The codes come in the order in which they were checked, and the later comparisons rely on
    // that.
    EXPECT_EQ(controller->checked()->codes(), QStringList{code(0)});
    EXPECT_TRUE(rowChecked(0));
    EXPECT_EQ(topPage(), list) << "a click on the box opens nothing";
    QQuickItem *name = item(listRow(1), QStringLiteral("name"));
    ASSERT_NE(name, nullptr);
    QTest::mouseClick(window, Qt::LeftButton, Qt::ControlModifier,
                      name->mapToScene(QPointF(name->width() / 2, name->height() / 2)).toPoint());
    EXPECT_EQ(controller->checked()->codes(), (QStringList{code(0), code(1)}));
    EXPECT_TRUE(compare->isEnabled());
    // Made current directly, so that Space is tested on a row that no click has touched.
    view->setProperty("currentIndex", 2);
    view->forceActiveFocus();
    QTest::keyClick(window, Qt::Key_Space);
    EXPECT_TRUE(rowChecked(2));
    QTest::keyClick(window, Qt::Key_Space);
    EXPECT_FALSE(rowChecked(2)) << "Space again unchecks";
    EXPECT_EQ(stack()->property("depth").toInt(), 1);

    // Five at most: the sixth is refused with a visible note, which goes with the next change.
    for (int row = 2; row < 5; ++row)
        EXPECT_TRUE(controller->checked()->toggle(code(row)));
    EXPECT_EQ(controller->checked()->note(), "");
    // toggle() returns false when it refuses. Rows 0 to 4 are checked by now, so this would be the
    // sixth; the set stays as it is and the note explains why.
    EXPECT_FALSE(controller->checked()->toggle(code(5)));
    EXPECT_FALSE(rowChecked(5));
    EXPECT_EQ(controller->checked()->codes().size(), 5);
    EXPECT_EQ(controller->checked()->note(), "At most 5 areas can be compared. Uncheck one first.");
    QQuickItem *note = item(list, QStringLiteral("checkNote"));
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->property("text").toString(), controller->checked()->note());
    // Unchecking row 4 makes room for row 5, so the set is now rows 0, 1, 2, 3 and 5.
    EXPECT_TRUE(controller->checked()->toggle(code(4)));
    EXPECT_EQ(controller->checked()->note(), "") << "an uncheck clears the note";
    EXPECT_TRUE(controller->checked()->toggle(code(5)));
    // The codes are kept, not the row numbers, because the steps below move the areas to other
    // rows.
    const QStringList checked = controller->checked()->codes();
    ASSERT_EQ(checked.size(), 5);

    // A search that leaves out some of them, another order, and the whole list again: the
    // same areas stay checked, and only they.
    const auto checkedRows = [] {
        QStringList out;
        for (int row = 0; row < controller->areas()->rowCount(); ++row)
            if (rowChecked(row))
                out.append(controller->areas()->codeAt(row));
        // Sorted because the rows come in the order of the list, which changes here, while the
        // question is only which areas are checked.
        out.sort();
        return out;
    };
    const QString firstName = QString::fromStdString(controller->areas()->rows().front().name);
    int finished = runsFinished;
    controller->setSearchString(firstName);
    ASSERT_TRUE(waitFor([&] { return runsFinished > finished && controller->areas()->rowCount() < 10; }));
    EXPECT_EQ(controller->checked()->codes(), checked);
    EXPECT_TRUE(checkedRows().contains(code(0)));
    // The order is changed while some checked areas are not in the list, so their checks have to
    // survive without a row to sit on.
    controller->selectSortColumn(AreaListController::NameColumn);
    finished = runsFinished;
    controller->setSearchString(QString());
    ASSERT_TRUE(waitFor([&] { return runsFinished > finished && showsRatesForAllAreas(); }));
    QStringList sorted = checked;
    sorted.sort();
    EXPECT_EQ(checkedRows(), sorted);
    // The order of checking has to survive as well; sorted codes alone would not show that.
    EXPECT_EQ(controller->checked()->codes(), checked);
}

TEST_F(Screens, CompareShowsWhatTheToolAndTheComparisonGive)
{
    using tessaly::test::runExport;
    auto options = tessaly::ages::defaultOptions();
    for (auto &option : options)
        option.isEnabled = option.age == "05_09" || option.age == "10_14";
    controller->ageOptions()->setOptions(options);
    QStringList codes;
    // Neither in list order nor its reverse, so the comparison shows whether areas appear in the
    // order they were checked.
    for (int row : {3, 0, 7}) {
        codes.append(controller->areas()->codeAt(row));
        ASSERT_TRUE(controller->checked()->toggle(codes.back()));
    }
    click(item(list, QStringLiteral("compareButton")));
    ASSERT_TRUE(waitFor([] { return stackSettled(2); }));
    EXPECT_EQ(topPage()->objectName(), "compareView");
    QQuickItem *page = topPage();
    EXPECT_EQ(page->property("title").toString(), "Compare areas");
    auto *compare = page->property("controller").value<tessaly::ui::CompareController *>();
    ASSERT_NE(compare, nullptr);
    // Empty until the figures have been read from the store; the table, the chart and the export
    // all depend on it.
    ASSERT_TRUE(waitFor([compare] { return compare->comparison().has_value(); }));
    EXPECT_EQ(compare->errorText(), "");

    // The series, as the tool writes them for the same codes and bands.
    const auto tool = runExport({"--compare", codes.join(','), "--ages", "05_09,10_14"});
    ASSERT_EQ(tool.exitCode, 0) << tool.err;
    EXPECT_EQ(compare->csv(), tool.out);

    // The table, as the other screens write the comparison's figures.
    const std::vector<std::string> codeList{codes[0].toStdString(), codes[1].toStdString(), codes[2].toStdString()};
    const auto read =
        tessaly::series::readComparison(app->services().container()->toolContext(), codeList, {"05_09", "10_14"});
    // The result can be missing altogether or hold something other than a comparison, so both are
    // ruled out before it is taken apart.
    ASSERT_TRUE(read && std::holds_alternative<tessaly::series::Comparison>(*read));
    const auto &expected = std::get<tessaly::series::Comparison>(*read);
    auto *model = compare->areas();
    ASSERT_EQ(model->rowCount(), 3);
    using Model = tessaly::ui::ComparedAreasModel;
    for (int row = 0; row < 3; ++row) {
        const auto &area = expected.areas[std::size_t(row)];
        SCOPED_TRACE(area.area.id);
        const QModelIndex index = model->index(row);
        EXPECT_EQ(model->data(index, Model::AreaIdRole).toString().toStdString(), area.area.id);
        EXPECT_EQ(model->data(index, Model::NameRole).toString().toStdString(), area.area.name);
        EXPECT_EQ(model->data(index, Model::RateTextRole).toString(),
                  tessaly::ui::rateText(area.area.lastWeekCaseRate));
        EXPECT_EQ(model->data(index, Model::GrowthTextRole).toString(),
                  tessaly::ui::growthText(area.area.lastWeekCaseGrowth));
        // The figures since June are optional, so they are checked before they are used.
        ASSERT_TRUE(area.casesSince);
        EXPECT_EQ(model->data(index, Model::JuneCasesRole).toString(),
                  tessaly::ui::caseCountText(area.casesSince->casesJun2021));
        // The list shows the same rate for the area.
        const auto *listed = controller->areas()->areaWithCode(codes[row]);
        ASSERT_NE(listed, nullptr);
        // The list and the comparison get their rates by separate ways. For the same bands they
        // have to show the same text.
        EXPECT_EQ(model->data(index, Model::RateTextRole).toString(), tessaly::ui::rateText(listed->lastWeekCaseRate));
    }
    QQuickItem *table = item(page, QStringLiteral("compareTable"));
    ASSERT_NE(table, nullptr);
    QStringList shownRates;
    // A std::function and not a plain lambda, because it has to call itself to go down through the
    // nested items.
    const std::function<void(QQuickItem *)> collectRates = [&](QQuickItem *from) {
        for (QQuickItem *cell : from->childItems()) {
            if (cell->objectName() == "rate")
                shownRates.append(cell->property("text").toString());
            collectRates(cell);
        }
    };
    collectRates(table);
    EXPECT_EQ(shownRates.size(), 3);

    // The chart: one line per area over the last 90 days, every day reachable.
    auto *chart = qobject_cast<tessaly::ui::CompareChart *>(item(page, QStringLiteral("compareChart")));
    ASSERT_NE(chart, nullptr);
    const int days = int(service->world().dates().size());
    ASSERT_TRUE(waitFor([chart, days] { return chart->count() == days; }));
    EXPECT_EQ(chart->series().lineCount(), 3);
    EXPECT_EQ(chart->shownCount(), std::min(90, days));
    EXPECT_TRUE(chart->hasRates());
    click(item(page, QStringLiteral("range0")));
    EXPECT_EQ(chart->shownCount(), days);
    chart->forceActiveFocus();
    QTest::keyClick(window, Qt::Key_End);
    EXPECT_EQ(chart->currentDate().toStdString(), service->world().dates().back());
    // The series runs from the oldest day to the newest, so its last entry belongs to the day that
    // End picks.
    EXPECT_EQ(chart->currentRate(0), tessaly::ui::rateText(expected.areas[0].series.back().lastWeekCaseRate));

    QTest::keyClick(window, Qt::Key_Left, Qt::AltModifier);
    ASSERT_TRUE(waitFor([] { return stackSettled(1); })) << "Alt+Left goes back";
    EXPECT_EQ(controller->checked()->codes(), codes) << "the checks stay for another look";
}

// The details screen by keyboard and as a screen reader meets it: the code beside the name, the
// daily table as a table walked by the keys, the chart tabs as selected page tabs with a gap and
// a focus frame, the heat map's cursor kept in view in a small window, and the export dialog
// giving the focus back.
TEST_F(Screens, DetailsWorkByKeyboardAndReadAsATable)
{
    const QString code = controller->areas()->codeAt(0);
    navigate("openDetails", code);
    ASSERT_TRUE(waitFor([] { return stackSettled(2); }));
    QQuickItem *page = topPage();
    auto *details = page->property("controller").value<tessaly::ui::AreaDetailsController *>();
    ASSERT_NE(details, nullptr);
    // Every date of the sample world, enough rows for the table to scroll.
    const int days = int(service->world().dates().size());
    ASSERT_TRUE(waitFor([details, days] { return details->rows()->rowCount() == days; }));
    QQuickItem *subtitle = item(page, QStringLiteral("pageSubtitle"));
    ASSERT_NE(subtitle, nullptr) << "the code shows in the header";
    EXPECT_EQ(subtitle->property("text").toString(), code);

    // The daily table: every date, with its headings, and the focus on arrival.
    QQuickItem *tableItem = item(page, QStringLiteral("dateTableAccess"));
    ASSERT_NE(tableItem, nullptr);
    EXPECT_TRUE(waitFor([tableItem] { return tableItem->hasActiveFocus(); }));
    // The accessible interface is what a screen reader is given. Testing it directly covers roles
    // and names that cannot be seen on the screen.
    QAccessibleInterface *table = QAccessible::queryAccessibleInterface(tableItem);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->role(), QAccessible::Table);
    QAccessibleTableInterface *grid = table->tableInterface();
    ASSERT_NE(grid, nullptr);
    auto *rows = details->rows();
    EXPECT_EQ(grid->rowCount(), rows->rowCount());
    ASSERT_EQ(grid->columnCount(), 4);
    const QStringList headings{"Date", "Day", "7 Day", "7 Day / 100,000"};
    // The first four children are the headings. cellAt() does not count them, so its row 0 is the
    // first date.
    for (int column = 0; column < 4; ++column)
        EXPECT_EQ(table->child(column)->text(QAccessible::Name), headings[column]);
    const int last = rows->rowCount() - 1;
    EXPECT_EQ(grid->cellAt(last, 0)->text(QAccessible::Name),
              rows->data(rows->index(last), Qt::DisplayRole).toString());
    EXPECT_EQ(grid->cellAt(0, 1)->text(QAccessible::Name),
              rows->data(rows->index(0), tessaly::ui::DateRowsModel::DayTextRole).toString());
    QTest::keyClick(window, Qt::Key_End);
    EXPECT_EQ(tableItem->property("currentRow").toInt(), last);
    // A cell that is out of sight has an empty rectangle, so one with an area shows that the view
    // has followed the cursor.
    ASSERT_TRUE(waitFor([&] { return !table->focusChild()->rect().isEmpty(); }))
        << "the last row is scrolled into view";
    QTest::keyClick(window, Qt::Key_Home);
    EXPECT_EQ(tableItem->property("currentRow").toInt(), 0);

    // Ctrl+E from the table, Escape: the focus is back on the table.
    QTest::keyClick(window, Qt::Key_E, Qt::ControlModifier);
    QObject *exportDialog = nullptr;
    for (QObject *candidate : page->findChildren<QObject *>()) {
        // Recognised by being open and by having a showError function, as the page may hold other
        // objects with an "opened" property.
        if (candidate->property("opened").toBool() && candidate->metaObject()->indexOfMethod("showError(QString)") >= 0)
            exportDialog = candidate;
    }
    ASSERT_NE(exportDialog, nullptr) << "Ctrl+E opens the export dialog";
    EXPECT_TRUE(waitFor(
        [] { return window->activeFocusItem() && window->activeFocusItem()->objectName() == "exportFileName"; }));
    {
        // A screen reader meets it by its title, with its buttons named.
        QObject *dialog = exportDialog->findChild<QObject *>(QStringLiteral("csvExportDialog"));
        ASSERT_NE(dialog, nullptr);
        auto *content = dialog->property("contentItem").value<QQuickItem *>();
        ASSERT_NE(content, nullptr);
        // The role and name belong to the item around the content, so the dialog is queried
        // through the content's parent.
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(content->parentItem());
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(face->role(), QAccessible::Dialog);
        EXPECT_EQ(face->text(QAccessible::Name), dialog->property("title").toString());
        EXPECT_FALSE(face->text(QAccessible::Name).isEmpty());
        const std::pair<const char *, const char *> buttons[] = {{"exportSave", "Save"}, {"exportCancel", "Cancel"}};
        for (const auto &[name, text] : buttons) {
            QQuickItem *button = item(content->parentItem(), QString::fromLatin1(name));
            ASSERT_NE(button, nullptr) << name;
            QAccessibleInterface *buttonFace = QAccessible::queryAccessibleInterface(button);
            ASSERT_NE(buttonFace, nullptr) << name;
            EXPECT_EQ(buttonFace->text(QAccessible::Name), text);
        }
    }
    QTest::keyClick(window, Qt::Key_Escape);
    ASSERT_TRUE(waitFor([exportDialog] { return !exportDialog->property("opened").toBool(); }));
    EXPECT_TRUE(waitFor([tableItem] { return tableItem->hasActiveFocus(); })) << "the focus returns to the table";
    // Escape also leaves a page when no dialog is open. The depth shows that a single press was
    // not used for both.
    EXPECT_TRUE(stackSettled(2)) << "Escape closed the dialog, not the page";

    // The chart tabs: page tabs, the shown one selected (not checked), apart from each other.
    QQuickItem *seriesTab = item(page, QStringLiteral("seriesTab"));
    QQuickItem *heatMapTab = item(page, QStringLiteral("heatMapTab"));
    ASSERT_TRUE(seriesTab && heatMapTab);
    QAccessibleInterface *first = QAccessible::queryAccessibleInterface(seriesTab);
    QAccessibleInterface *second = QAccessible::queryAccessibleInterface(heatMapTab);
    EXPECT_EQ(first->role(), QAccessible::PageTab);
    EXPECT_EQ(first->text(QAccessible::Name), "Cases and rate");
    EXPECT_TRUE(first->state().selected);
    EXPECT_FALSE(first->state().checked);
    EXPECT_FALSE(second->state().selected);
    // The distance from the right edge of the first tab to the left edge of the second, both in
    // window coordinates.
    EXPECT_GE(heatMapTab->mapToScene({0, 0}).x() - seriesTab->mapToScene({seriesTab->width(), 0}).x(), 4)
        << "the tabs touch";
    // The reason matters: a control shows its focus frame only when the focus came by keyboard,
    // and a call without it would leave visualFocus false.
    seriesTab->forceActiveFocus(Qt::TabFocusReason);
    EXPECT_TRUE(seriesTab->property("visualFocus").toBool()) << "a focus frame shows";
    QTest::keyClick(window, Qt::Key_Right);
    EXPECT_TRUE(heatMapTab->hasActiveFocus());
    EXPECT_TRUE(second->state().selected);
    EXPECT_FALSE(first->state().selected);
    auto *chart = qobject_cast<tessaly::ui::AgeHeatMapChart *>(item(page, QStringLiteral("ageHeatMap")));
    ASSERT_NE(chart, nullptr) << "the heat map shows";

    // In a small window the heat map's cursor stays in view as the keys move it down the bands.
    const QSize size = window->size();
    window->resize(800, 500);
    // The map's data and the smaller page arrive independently. Keys pressed before the page has
    // shrunk would not need any scrolling.
    ASSERT_TRUE(waitFor([&] { return chart->count() > 0 && page->height() <= 500; }));
    QAccessibleInterface *map = QAccessible::queryAccessibleInterface(chart);
    ASSERT_NE(map, nullptr);
    EXPECT_TRUE(map->text(QAccessible::Description).contains("arrow keys")) << "a hint before the first press";
    chart->forceActiveFocus();
    QQuickItem *view = item(page, QStringLiteral("dateTable"));
    // One Left puts the cursor on a cell and the other presses go down. There are enough of them
    // to reach the last band from whichever band the cursor starts on, and presses beyond it have
    // to stay there.
    for (int step = 0; step < chart->bandCount(); ++step) {
        QTest::keyClick(window, step == 0 ? Qt::Key_Left : Qt::Key_Down);
        const QPointF centre = chart->cellCentre(chart->currentWeek(), chart->currentBand());
        // Measured in the view that scrolls, where 0 is the top edge and the height the bottom. A
        // centre outside that range means that the cursor has left the visible part.
        const qreal y = chart->mapToItem(view, centre).y();
        EXPECT_TRUE(y >= 0 && y <= view->height()) << "band " << chart->currentBand() << " at " << y;
    }
    EXPECT_EQ(chart->currentBand(), chart->bandCount() - 1);
    // The window is shared, so its size is restored before the page is left.
    window->resize(size);
    navigate("back");
}

// The comparison by keyboard and as a screen reader meets it: its table read row by row, the
// chart's readout with every area's figure, Ctrl+C and Ctrl+E.
TEST_F(Screens, CompareWorksByKeyboardAndReadsRowByRow)
{
    QStringList codes;
    for (int row : {2, 5}) {
        codes.append(controller->areas()->codeAt(row));
        ASSERT_TRUE(controller->checked()->toggle(codes.back()));
    }
    // The codes are passed to the navigator directly; how the button gathers them is another
    // test's matter.
    navigate("openComparison", codes);
    ASSERT_TRUE(waitFor([] { return stackSettled(2); }));
    QQuickItem *page = topPage();
    auto *compare = page->property("controller").value<tessaly::ui::CompareController *>();
    ASSERT_TRUE(waitFor([compare] { return compare->areas()->rowCount() == 2 && compare->series().count() > 0; }));
    auto *model = compare->areas();
    using Model = tessaly::ui::ComparedAreasModel;

    QQuickItem *tableItem = item(page, QStringLiteral("compareTableAccess"));
    ASSERT_NE(tableItem, nullptr);
    QAccessibleInterface *table = QAccessible::queryAccessibleInterface(tableItem);
    ASSERT_NE(table, nullptr);
    QAccessibleTableInterface *grid = table->tableInterface();
    ASSERT_NE(grid, nullptr) << "a table interface";
    EXPECT_EQ(grid->rowCount(), 2);
    ASSERT_EQ(grid->columnCount(), 5);
    // Children in reading order: the headings, then each row left to right.
    const int roles[] = {Model::NameRole, Model::RateTextRole, Model::GrowthTextRole, Model::JuneCasesRole,
                         Model::JuneShareRole};
    // The five headings come first, so row 0 starts at child 5 and row 1 at child 10. The third
    // cell of row 1, for example, is 5 * 2 + 2 = 12.
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 5; ++column)
            EXPECT_EQ(table->child(5 * (row + 1) + column)->text(QAccessible::Name),
                      model->data(model->index(row), roles[column]).toString())
                << row << "," << column;
    }

    // The chart: a hint first, then the day picked with each area's rate.
    auto *chart = qobject_cast<tessaly::ui::CompareChart *>(item(page, QStringLiteral("compareChart")));
    ASSERT_NE(chart, nullptr);
    QAccessibleInterface *chartFace = QAccessible::queryAccessibleInterface(chart);
    EXPECT_TRUE(chartFace->text(QAccessible::Description).contains("Left and Right"));
    chart->forceActiveFocus();
    QTest::keyClick(window, Qt::Key_End);
    const QString date = chart->currentDate();
    // Read again after the key: the same description that held the hint now has to tell the picked
    // day, so a screen reader hears the figures.
    const QString readout = chartFace->text(QAccessible::Description);
    EXPECT_TRUE(readout.startsWith(date)) << readout.toStdString();
    for (int line = 0; line < 2; ++line) {
        // Name and rate have to stand side by side. Looking for the rate alone could match another
        // area's figure.
        const QString named =
            model->data(model->index(line), Model::NameRole).toString() + " " + chart->currentRate(line);
        EXPECT_TRUE(readout.contains(named)) << readout.toStdString() << " lacks " << named.toStdString();
    }
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(window, Qt::Key_C, Qt::ControlModifier);
    const QStringList dayLines = QGuiApplication::clipboard()->text().split('\n');
    ASSERT_EQ(dayLines.size(), 2);
    EXPECT_TRUE(dayLines[0].startsWith("Date\t"));
    EXPECT_TRUE(dayLines[1].startsWith(date + "\t" + chart->currentRate(0)));

    // The table takes the keys; Ctrl+C then copies its current row under the headings. In a
    // short window the page scrolls the current row into view.
    chart->setCurrentIndex(-1);
    const QSize size = window->size();
    window->resize(800, 400);
    // The resize takes effect later, and a Down sent before it would find both rows in view
    // without scrolling.
    ASSERT_TRUE(waitFor([page] { return page->height() <= 400; })) << "the page follows the window";
    tableItem->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(window, Qt::Key_Down);
    EXPECT_EQ(tableItem->property("currentRow").toInt(), 1);
    {
        QList<QQuickItem *> rates;
        const std::function<void(QQuickItem *)> collect = [&](QQuickItem *from) {
            for (QQuickItem *child : from->childItems()) {
                if (child->objectName() == "rate")
                    rates.append(child);
                collect(child);
            }
        };
        collect(item(page, QStringLiteral("compareTable")));
        ASSERT_EQ(rates.size(), 2);
        // Child items need not be listed from top to bottom, so the lower of the two cells is
        // found by its position in the window.
        QQuickItem *second = rates[0]->mapToScene({0, 0}).y() > rates[1]->mapToScene({0, 0}).y() ? rates[0] : rates[1];
        const QRectF cell = second->mapRectToScene(QRectF(0, 0, second->width(), second->height()));
        EXPECT_TRUE(waitFor([&] {
            // Measured anew on each try, because scrolling moves the cell. The rectangle taken
            // before the wait serves only the failure message.
            const QRectF now = second->mapRectToScene(QRectF(0, 0, second->width(), second->height()));
            return now.top() >= 0 && now.bottom() <= window->height();
        })) << "the current row stays below the window, at "
            << cell.top();
    }
    window->resize(size);
    EXPECT_EQ(table->focusChild()->text(QAccessible::Name), model->data(model->index(1), Model::NameRole).toString());
    // The same shortcut as on the chart. What it copies depends on the focus: here the area's row,
    // there the picked day, and the first heading tells them apart.
    QTest::keyClick(window, Qt::Key_C, Qt::ControlModifier);
    const QStringList rowLines = QGuiApplication::clipboard()->text().split('\n');
    ASSERT_EQ(rowLines.size(), 2);
    EXPECT_TRUE(rowLines[0].startsWith("Area\t"));
    EXPECT_TRUE(rowLines[1].startsWith(model->data(model->index(1), Model::NameRole).toString() + "\t"));

    // Ctrl+E saves what the tool writes for the same areas, where the name typed says.
    QTemporaryDir folder;
    QTest::keyClick(window, Qt::Key_E, Qt::ControlModifier);
    QObject *exportDialog = page->findChild<QObject *>(QStringLiteral("compareExportDialog"));
    ASSERT_TRUE(waitFor([exportDialog] { return exportDialog->property("opened").toBool(); }));
    const QString path = folder.filePath(QStringLiteral("compared.csv"));
    // Selecting everything first makes the typed path replace the suggested file name instead of
    // being added to it.
    QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
    // Sent as single keys, so the path may contain only characters that have a Latin-1 form.
    for (const QChar c : path)
        QTest::keyClick(window, c.toLatin1());
    QTest::keyClick(window, Qt::Key_Return);
    // Read without a wait: the file has to be written by the time the key press returns, and the
    // error text says why if it was not.
    ASSERT_TRUE(exportDialog->property("saved").toBool())
        << exportDialog->property("errorText").toString().toStdString();
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll().toStdString(), compare->csv());
    // The dialog stays open after saving to show its result. Escape closes it, and the focus has
    // to go back to the table it was opened from.
    QTest::keyClick(window, Qt::Key_Escape);
    ASSERT_TRUE(waitFor([exportDialog] { return !exportDialog->property("opened").toBool(); }));
    EXPECT_TRUE(waitFor([tableItem] { return tableItem->hasActiveFocus(); }));
    navigate("back");
}
