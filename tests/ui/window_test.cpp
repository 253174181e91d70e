// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The whole window offscreen on the sample service, wide enough for the map beside the list: the
// map and the list choosing the same area, the map's keys and pointer, the week slider's keys and
// Play, the help and the About box, and the shortcuts that work from every page.

#include "app/tessalyapp.h"
#include "map/hexlayout.h"
#include "stats/searchusecase.h"
#include "store/container.h"
#include "support/appfixture.h"
#include "support/testsupport.h"
#include "tools/sampleservice/sampleservice.h"
#include "ui/arealistcontroller.h"
#include "ui/arealistmodel.h"
#include "ui/hexmap.h"
#include "ui/mapcontroller.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QLocale>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using tessaly::test::waitFor;
using tessaly::ui::AreaListController;
using tessaly::ui::HexMap;
using tessaly::ui::MapController;

namespace {

// The lambda runs during static initialisation, before main starts, so the default locale no
// longer depends on the machine when the fixture builds the application. The bool exists just to
// give the lambda something to initialise.
const bool englishLocale = [] {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    return true;
}();

// The tests share one application, service and window: SetUpTestSuite starts them and keeps static
// pointers, and TearDown puts shared state back instead of building it anew. TearDown leaves alone
// the window's size, the week shown and the chosen area, so a test that changes the size or the
// week has to restore it itself.
class Window : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        using tessaly::test::AppFixture;
        // Ctrl+Q closes the window; the suite goes on with it shown again.
        QGuiApplication::setQuitOnLastWindowClosed(false);
        // The width decides whether there is a map to test: at 1400 it stands beside the list,
        // while the narrowing test below expects it gone at 1000.
        AppFixture::Options options;
        options.service.world.firstDate = "2021-05-20";
        options.windowSize = QSize(1400, 900);
        ASSERT_TRUE(AppFixture::start(options));
        // The tie assigns by position, so the order of these members has to match the order in
        // which parts() returns them.
        std::tie(service, app, window, list, controller) = AppFixture::parts();
        // The size check must accompany all_of, which is true for an empty list. The loading check
        // keeps the tests from starting while the first update is still changing rows. The larger
        // limit, 120000, is passed wherever this suite waits for an update to end.
        ASSERT_TRUE(waitFor(
            [] {
                const auto &shown = controller->areas()->rows();
                return shown.size() == service->world().areas().size() && !controller->updateStatus()->isLoading() &&
                       std::all_of(shown.begin(), shown.end(),
                                   [](const auto &area) { return area.lastWeekCaseRate.has_value(); });
            },
            120000))
            << "the first update did not fill the list";
        // The view is looked up beneath the list page, and the two pointers after it are reached
        // through it. They belong to this one instance of the map, so the narrowing test has to
        // look all three up again.
        mapView = list->findChild<QQuickItem *>(QStringLiteral("mapView"));
        ASSERT_NE(mapView, nullptr) << "the map beside the list on a wide window";
        map = mapView->findChild<HexMap *>(QStringLiteral("hexMap"));
        ASSERT_NE(map, nullptr);
        mapController = mapView->property("controller").value<MapController *>();
        // More than four weeks gives the Play test room. With five, the newest index is 4, and
        // starting at newest - 3 = 1 leaves three steps and a start that differs from week 0.
        ASSERT_TRUE(waitFor([] { return !mapController->loading() && mapController->weekEndings().size() > 4; }));
    }

    static void TearDownTestSuite() { tessaly::test::AppFixture::stop(); }

    // This also runs after a test that an ASSERT cut short, so it assumes nothing about which
    // popup, page or search is still open.
    void TearDown() override
    {
        // The popups are reached by object name and closed through the meta-object, because their
        // concrete types are unknown here. A name that finds nothing is skipped.
        for (const char *name : {"helpDialog", "aboutDialog", "mainMenu"}) {
            if (QObject *dialog = window->findChild<QObject *>(QString::fromLatin1(name)))
                QMetaObject::invokeMethod(dialog, "close");
        }
        QObject *navigator = window->property("navigator").value<QObject *>();
        QMetaObject::invokeMethod(navigator, "showList");
        // A depth of 1 can be reported while the transition is still running, so busy has to be
        // false too before the next test sends clicks or keys.
        EXPECT_TRUE(waitFor([] { return stackDepth() == 1 && !stack()->property("busy").toBool(); }));
        // An update still running would change rows under the next test, and its finished signal
        // could be counted by the spy in the shortcuts test.
        EXPECT_TRUE(waitFor([] { return !controller->updateStatus()->isLoading(); }, 120000));
        controller->checked()->clear();
        controller->setSearchString(QString());
        // The map controller's search state is awaited, not read at once, so the next test does
        // not start with hexagons still dimmed.
        EXPECT_TRUE(waitFor([] { return !mapController->searchActive(); }));
    }

    static QQuickItem *stack() { return window->findChild<QQuickItem *>(QStringLiteral("stack")); }
    static int stackDepth() { return stack()->property("depth").toInt(); }
    static QQuickItem *topPage() { return stack()->property("currentItem").value<QQuickItem *>(); }
    // Returns an empty string unless a details page is on top, so one comparison with an area code
    // checks both the page and its area.
    static QString detailsShown()
    {
        QQuickItem *page = topPage();
        return page && page->objectName() == "areaDetailsView" ? page->property("areaCode").toString() : QString();
    }
    static QQuickItem *rows() { return list->findChild<QQuickItem *>(QStringLiteral("areaListView")); }
    static QString listSelection() { return list->property("selectedAreaCode").toString(); }
    // Maps an item's own coordinates to the scene, which is what QTest's mouse functions expect
    // for a window, and rounds to whole pixels.
    static QPoint inWindow(QQuickItem *item, QPointF point) { return item->mapToScene(point).toPoint(); }
    static QPoint centreOf(QQuickItem *item) { return inWindow(item, {item->width() / 2, item->height() / 2}); }
    // Searches the whole subtree and returns null when the name is not there, so callers that wait
    // for a page to be built can simply ask again.
    static QQuickItem *named(QObject *from, const char *name)
    {
        return from->findChild<QQuickItem *>(QString::fromLatin1(name));
    }
    // Looked up as a QObject because a Qt Quick popup is not itself a QQuickItem; a search for
    // items would not find it.
    static QObject *popup(const char *name) { return window->findChild<QObject *>(QString::fromLatin1(name)); }
    // Visible is already true while a popup is still animating in. Tests that go on to click or
    // press Tab inside one also wait for its opened property.
    static bool shown(const char *name) { return popup(name) && popup(name)->property("visible").toBool(); }

    static inline tessaly::sampleservice::SampleService *service = nullptr;
    static inline tessaly::TessalyApp *app = nullptr;
    static inline QQuickWindow *window = nullptr;
    static inline QQuickItem *list = nullptr;
    static inline AreaListController *controller = nullptr;
    static inline QQuickItem *mapView = nullptr;
    static inline HexMap *map = nullptr;
    static inline MapController *mapController = nullptr;
};

TEST_F(Window, TheListAndTheMapChooseTheSameArea)
{
    // A row chosen in the list chooses its hexagon.
    QMetaObject::invokeMethod(list, "selectArea", Q_ARG(QString, controller->areas()->codeAt(3)));
    // Rows count from zero, so index 3 is the fourth row, whatever the variable's name suggests.
    const QString third = controller->areas()->codeAt(3);
    EXPECT_EQ(listSelection(), third);
    EXPECT_EQ(rows()->property("currentIndex").toInt(), 3);
    EXPECT_EQ(map->selectedAreaCode(), third);

    // A click on a hexagon chooses its row, and opens nothing.
    const QString leeds = QStringLiteral("E08000035");
    // The click point takes three steps: area code to hexagon index, index to a centre in the
    // map's own coordinates, and that centre to window coordinates.
    QTest::mouseClick(window, Qt::LeftButton, {}, inWindow(map, map->hexCentre(mapController->hexOfArea(leeds))));
    EXPECT_EQ(map->selectedAreaCode(), leeds);
    EXPECT_EQ(listSelection(), leeds);
    // The row is turned back into a code instead of being compared with a fixed number, so the
    // check does not depend on where the list's order puts Leeds.
    EXPECT_EQ(controller->areas()->codeAt(rows()->property("currentIndex").toInt()), leeds);
    EXPECT_EQ(stackDepth(), 1);

    // The Isles of Scilly choose Cornwall's row and stay the chosen hexagon.
    const int scilly = tessaly::map::HexLayout::england().indexOfDistrict(QStringLiteral("E06000053"));
    QTest::mouseClick(window, Qt::LeftButton, {}, inWindow(map, map->hexCentre(scilly)));
    EXPECT_EQ(listSelection(), "E06000052");
    EXPECT_EQ(map->currentIndex(), scilly);

    // The arrow keys move the list's row with the hexagon.
    QTest::keyClick(window, Qt::Key_Up);
    EXPECT_NE(map->currentIndex(), scilly);
    EXPECT_EQ(listSelection(), map->selectedAreaCode());

    // A double click opens the area.
    const QPoint leedsPoint = inWindow(map, map->hexCentre(mapController->hexOfArea(leeds)));
    QTest::mouseDClick(window, Qt::LeftButton, {}, leedsPoint);
    ASSERT_TRUE(waitFor([&] { return detailsShown() == leeds; }));

    // The details chart draws England's line on request, and reads its figure out with the day's.
    QQuickItem *englandSwitch = nullptr;
    QQuickItem *chart = nullptr;
    // Both pointers are looked up again on each try, since the page may still be creating its
    // items. An enabled switch and a count above zero show that there is a series to compare.
    ASSERT_TRUE(waitFor([&] {
        englandSwitch = named(topPage(), "englandLineSwitch");
        chart = named(topPage(), "seriesChart");
        return englandSwitch && chart && englandSwitch->isEnabled() && chart->property("count").toInt() > 0;
    }));
    EXPECT_TRUE(chart->property("englandRates").value<QList<double>>().isEmpty()) << "off at first";
    englandSwitch->setProperty("checked", true);
    // The series holds one England value per charted day, so its size has to equal the count. The
    // last value must be finite because the readout below is compared with it.
    const QList<double> england = chart->property("englandRates").value<QList<double>>();
    ASSERT_EQ(england.size(), chart->property("count").toInt());
    EXPECT_TRUE(std::isfinite(england.last()));
    // With count days the last index is count - 1, the same day as england.last(). The expected
    // text is rounded with nearbyint, which by default takes halves to the even number: 212.5
    // would read 212.
    chart->setProperty("currentIndex", chart->property("count").toInt() - 1);
    EXPECT_EQ(chart->property("currentEnglandRate").toString(),
              QString::number(std::nearbyint(england.last()), 'f', 0));
    englandSwitch->setProperty("checked", false);
}

TEST_F(Window, TheMapsKeys)
{
    // Tab comes to the map from the control before it, on the chosen hexagon.
    named(mapView, "growthSwitch")->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(window, Qt::Key_Tab);
    ASSERT_TRUE(map->hasActiveFocus());
    // The index is used as an accessible child number just below, so it must not be negative.
    ASSERT_GE(map->currentIndex(), 0);
    QAccessibleInterface *mapAccessible = QAccessible::queryAccessibleInterface(map);
    ASSERT_NE(mapAccessible, nullptr);
    // A hexagon's index is also its accessible child number. The comparison is between pointers,
    // so both calls have to return the same interface object.
    EXPECT_EQ(mapAccessible->focusChild(), mapAccessible->child(map->currentIndex()));
    // indexOfChild returns -1 for an interface that is not among the children.
    EXPECT_EQ(mapAccessible->parent()->indexOfChild(mapAccessible) >= 0, true)
        << "the map is among its parent's accessible children";

    // Space checks the chosen area for the comparison and unchecks it; nothing opens.
    map->setSelectedAreaCode(QStringLiteral("E08000035"));
    QTest::keyClick(window, Qt::Key_Space);
    EXPECT_EQ(controller->checked()->codes(), QStringList{"E08000035"});
    // The checked codes change at once with the key, but the mark on the hexagon is awaited before
    // the accessible state is read.
    ASSERT_TRUE(waitFor([] { return mapController->hexChecked(mapController->hexOfArea("E08000035")); }));
    EXPECT_TRUE(mapAccessible->child(map->currentIndex())->state().checked);
    QTest::keyClick(window, Qt::Key_Space);
    EXPECT_TRUE(controller->checked()->codes().isEmpty());
    EXPECT_EQ(stackDepth(), 1);

    // The search dims what it does not match.
    controller->setSearchString(QStringLiteral("Leeds"));
    ASSERT_TRUE(waitFor([] { return mapController->searchActive() && controller->areas()->rowCount() == 1; }));
    // Cornwall becoming unmatched is the sign that the map has applied the search. Only then does
    // Leeds still being matched prove anything, as both match when there is no search.
    ASSERT_TRUE(waitFor([] { return !mapController->hexMatched(mapController->hexOfArea("E06000052")); }));
    EXPECT_TRUE(mapController->hexMatched(mapController->hexOfArea("E08000035")));

    // Enter opens the chosen area.
    map->forceActiveFocus();
    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_TRUE(waitFor([] { return detailsShown() == "E08000035"; }));
}

TEST_F(Window, TheWeekSlidersKeysAndPlay)
{
    QQuickItem *slider = named(mapView, "weekSlider");
    QQuickItem *sliderRow = named(mapView, "weekSliderRow");
    QQuickItem *play = named(mapView, "playButton");
    ASSERT_TRUE(slider && sliderRow && play);
    const int newest = int(mapController->weekEndings().size()) - 1;
    // The steps below count from the newest week, so an earlier test that left another week
    // showing would fail here, not midway through the keys.
    ASSERT_EQ(mapController->weekIndex(), newest);

    slider->forceActiveFocus();
    struct Step {
        Qt::Key key;
        int expected;
    };
    // The steps run in sequence, each starting where the last one ended. With newest = 4 the weeks
    // are 3, 2, 3, 0, 0, 1, 4, 4: Left at the first week and Right at the newest stay put.
    for (const Step step : {Step{Qt::Key_Left, newest - 1}, Step{Qt::Key_Left, newest - 2},
                            Step{Qt::Key_Right, newest - 1}, Step{Qt::Key_Home, 0}, Step{Qt::Key_Left, 0},
                            Step{Qt::Key_Right, 1}, Step{Qt::Key_End, newest}, Step{Qt::Key_Right, newest}}) {
        QTest::keyClick(window, step.key);
        EXPECT_EQ(mapController->weekIndex(), step.expected) << "after key " << step.key;
    }
    QAccessibleInterface *sliderAccessible = QAccessible::queryAccessibleInterface(slider);
    ASSERT_NE(sliderAccessible, nullptr);
    EXPECT_EQ(sliderAccessible->text(QAccessible::Name), "Week " + mapController->weekText());
    QAccessibleInterface *playAccessible = QAccessible::queryAccessibleInterface(play);
    ASSERT_NE(playAccessible, nullptr);
    EXPECT_EQ(playAccessible->text(QAccessible::Name), "Play the weeks");

    // Play moves on one week at a time and stops at the newest.
    sliderRow->setProperty("playInterval", 10);
    mapController->setWeekIndex(newest - 3);
    std::vector<int> shownWeeks;
    // Connected after the jump to newest - 3, so that change is not recorded: with newest = 4 the
    // jump goes to 1 and the list collects 2, 3, 4. The lambda holds a reference to a local
    // vector, and the disconnect below, which names the same receiver, ends it.
    QObject::connect(mapController, &MapController::weekChanged, play,
                     [&] { shownWeeks.push_back(mapController->weekIndex()); });
    play->forceActiveFocus();
    QTest::keyClick(window, Qt::Key_Space);
    EXPECT_TRUE(sliderRow->property("playing").toBool());
    EXPECT_EQ(playAccessible->text(QAccessible::Name), "Pause the weeks");
    ASSERT_TRUE(waitFor([&] { return !sliderRow->property("playing").toBool(); }));
    EXPECT_EQ(shownWeeks, (std::vector<int>{newest - 2, newest - 1, newest}));

    // From the newest week, Play starts again from the first; pressed again it pauses there.
    sliderRow->setProperty("playInterval", 60000);
    QTest::keyClick(window, Qt::Key_Space);
    EXPECT_EQ(mapController->weekIndex(), 0);
    EXPECT_TRUE(sliderRow->property("playing").toBool());
    QTest::keyClick(window, Qt::Key_Space);
    EXPECT_FALSE(sliderRow->property("playing").toBool());
    EXPECT_EQ(mapController->weekIndex(), 0);
    QObject::disconnect(mapController, &MapController::weekChanged, play, nullptr);
    // Puts back the newest week, which TearDown does not do and which this test itself requires at
    // its start.
    mapController->setWeekIndex(newest);
}

TEST_F(Window, HelpAndAboutFromTheMenuAndF1)
{
    // A screen reader meets each dialog by its title: the name of the popup's item.
    const auto dialogName = [](QObject *dialog) {
        auto *content = dialog->property("contentItem").value<QQuickItem *>();
        QAccessibleInterface *face = content ? QAccessible::queryAccessibleInterface(content->parentItem()) : nullptr;
        return face && face->role() == QAccessible::Dialog ? face->text(QAccessible::Name) : QString();
    };
    QTest::keyClick(window, Qt::Key_F1);
    ASSERT_TRUE(waitFor([] { return shown("helpDialog"); }));
    EXPECT_EQ(dialogName(popup("helpDialog")), "Help");
    QQuickItem *shortcuts = named(popup("helpDialog"), "shortcutList");
    // Focus has to be inside the dialog before Escape is sent, or the key could reach the page
    // underneath.
    ASSERT_TRUE(waitFor([&] { return shortcuts->hasActiveFocus(); }));
    QAccessibleInterface *shortcutsAccessible = QAccessible::queryAccessibleInterface(shortcuts);
    ASSERT_NE(shortcutsAccessible, nullptr);
    EXPECT_EQ(shortcutsAccessible->text(QAccessible::Name), "Keyboard shortcuts");
    QTest::keyClick(window, Qt::Key_Escape);
    ASSERT_TRUE(waitFor([] { return !shown("helpDialog"); }));
    EXPECT_EQ(stackDepth(), 1) << "Escape closed the help, not the page";

    // The menu's About entry, by pointer.
    QQuickItem *menuButton = named(list, "mainMenuButton");
    ASSERT_NE(menuButton, nullptr);
    QTest::mouseClick(window, Qt::LeftButton, {}, centreOf(menuButton));
    QQuickItem *aboutItem = nullptr;
    // The click is aimed at the entry's centre, so the entry needs a width and the menu must have
    // finished opening; before that the centre could still move.
    ASSERT_TRUE(waitFor([&] {
        aboutItem = window->findChild<QQuickItem *>(QStringLiteral("aboutItem"));
        return aboutItem && aboutItem->isVisible() && aboutItem->width() > 0 && popup("mainMenu") &&
               popup("mainMenu")->property("opened").toBool();
    }));
    QTest::mouseClick(window, Qt::LeftButton, {}, centreOf(aboutItem));
    ASSERT_TRUE(waitFor([] { return shown("aboutDialog") && popup("aboutDialog")->property("opened").toBool(); }));

    // Each block is reached with Tab and read whole; then Close.
    QObject *about = popup("aboutDialog");
    EXPECT_EQ(dialogName(about), "About Tessaly");
    // The heading has to equal the block's accessible name. The strings in says are fragments that
    // its description must contain, in whatever order.
    struct Block {
        const char *name;
        QString heading;
        std::vector<QString> says;
    };
    // The order is the Tab order, as the loop presses Tab once after each block. The endpoint and
    // the Qt version are read at run time, so they follow the running service and the loaded
    // library.
    const Block blocks[] = {
        {"aboutVersion", "Version", {"Tessaly 0.1.0", "GPL-3.0-or-later", "NO WARRANTY"}},
        {"aboutDataSources",
         "Data sources",
         {QString::fromStdString(service->endpoint()), "Population", "Open Innovations"}},
        {"aboutLicence", "Licence", {"GNU General Public License, version 3 or later"}},
        {"aboutLayoutLicence",
         "The map's hexagon layout",
         {"MIT License", "Copyright (c) 2017- Open Innovations", "THE SOFTWARE IS PROVIDED \"AS IS\""}},
        {"aboutLibraries",
         "Libraries",
         {"Qt " + QString::fromLatin1(qVersion()), "LGPL-3.0-only", "SQLite", "Public domain", "libcurl",
          "curl licence", "ICU", "Unicode licence"}},
    };
    for (const Block &block : blocks) {
        QQuickItem *item = named(about, block.name);
        ASSERT_NE(item, nullptr) << block.name;
        // The first block must have focus as soon as the dialog opens, since Tab is pressed at the
        // end of the loop. After the fifth block that last Tab leads to the Close button.
        EXPECT_TRUE(waitFor([&] { return item->hasActiveFocus(); })) << block.name << " has the focus in turn";
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(item);
        ASSERT_NE(accessible, nullptr) << block.name;
        EXPECT_EQ(accessible->text(QAccessible::Name), block.heading);
        for (const QString &part : block.says)
            EXPECT_TRUE(accessible->text(QAccessible::Description).contains(part))
                << block.name << ": " << part.toStdString();
        // What has the focus is scrolled into view.
        QQuickItem *flick = named(about, "aboutFlickable");
        // The visible part is given in the flickable's content coordinates. Overlap is enough,
        // because a block may be taller than the view: with contentY 300 and height 500, a block
        // from 700 to 1000 counts as in view.
        const QRectF shownPart(0, flick->property("contentY").toReal(), flick->width(), flick->height());
        EXPECT_TRUE(shownPart.intersects(QRectF(item->position(), item->size()))) << block.name;
        QTest::keyClick(window, Qt::Key_Tab);
    }
    QQuickItem *close = named(about, "aboutCloseButton");
    ASSERT_TRUE(waitFor([&] { return close->hasActiveFocus(); }));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(close)->text(QAccessible::Name), "Close About Tessaly");
    QTest::keyClick(window, Qt::Key_Escape);
    ASSERT_TRUE(waitFor([] { return !shown("aboutDialog"); }));
}

TEST_F(Window, ShortcutsWorkFromEveryPage)
{
    // F5 and Ctrl+R update, on the list and on a page above it.
    QSignalSpy finished(controller->updateStatus(), &tessaly::ui::UpdateStatus::finished);
    QTest::keyClick(window, Qt::Key_F5);
    ASSERT_TRUE(waitFor([&] { return finished.count() == 1; }, 120000));
    QObject *navigator = window->property("navigator").value<QObject *>();
    // The argument is wrapped as a QVariant because that is how an untyped QML function parameter
    // is declared to the meta-object; a plain QString argument would not match it.
    QMetaObject::invokeMethod(navigator, "openDetails", Q_ARG(QVariant, QStringLiteral("E08000035")));
    ASSERT_TRUE(waitFor([] { return detailsShown() == "E08000035" && !stack()->property("busy").toBool(); }));
    QTest::keyClick(window, Qt::Key_R, Qt::ControlModifier);
    ASSERT_TRUE(waitFor([&] { return finished.count() == 2; }, 120000));

    // F1 opens the help over any page.
    QTest::keyClick(window, Qt::Key_F1);
    ASSERT_TRUE(waitFor([] { return shown("helpDialog"); }));
    QTest::keyClick(window, Qt::Key_Escape);
    ASSERT_TRUE(waitFor([] { return !shown("helpDialog"); }));

    // Ctrl+Q closes the window, as its close button does.
    QTest::keyClick(window, Qt::Key_Q, Qt::ControlModifier);
    ASSERT_TRUE(waitFor([] { return !window->isVisible(); }));
    // The window is shared, so it is shown and made active again for the tests that follow.
    window->show();
    window->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
}

} // namespace

// However wide the window, a row's figures stay near its name: the list stops growing and the map
// takes the rest, and the rows in view show their tooltip with the area's code.
TEST_F(Window, OnAWideWindowTheFiguresStayNearTheNames)
{
    struct Case {
        int width, height;
    };
    // The first size is the suite's own, so the limits are also checked at the width the other
    // tests use.
    const Case cases[] = {{1400, 900}, {1920, 1080}, {2560, 1400}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        window->resize(c.width, c.height);
        ASSERT_TRUE(waitFor([&] { return window->width() == c.width && rows()->width() > 0; }));
        QCoreApplication::processEvents();
        // Grabbing the window renders a frame, which makes the pending layout happen before
        // positions are read.
        window->grabWindow();
        QQuickItem *first = nullptr;
        ASSERT_TRUE(waitFor([&] {
            // itemAtIndex gives null while the view has not created the row's delegate, hence the
            // retry.
            QMetaObject::invokeMethod(rows(), "itemAtIndex", Q_RETURN_ARG(QQuickItem *, first), Q_ARG(int, 0));
            return first != nullptr;
        }));
        QQuickItem *name = named(first, "name");
        QQuickItem *growth = named(first, "growth");
        ASSERT_TRUE(name && growth);
        const qreal nameLeft = name->mapToScene({0, 0}).x();
        // The right edge is the item's own width mapped to the scene, so it can be compared with
        // the name's left edge although the two may have different parents.
        const qreal growthRight = growth->mapToScene({growth->width(), 0}).x();
        EXPECT_LE(growthRight - nameLeft, 960) << "the figures drift away from the names";
        // At 2560 wide the map must get at least 2560 - 960 - 40 = 1560; at 1400 it is 400.
        EXPECT_GE(mapView->width(), c.width - 960 - 40) << "the map takes the rest of the width";

        const QString tip = first->property("name").toString() + " (" + first->property("areaId").toString() + ")";
        QString atName;
        // The position is 2 pixels inside the name's left edge, so the row is asked for the
        // tooltip over the name and not over a figure.
        QMetaObject::invokeMethod(first, "toolTipAt", Q_RETURN_ARG(QString, atName), Q_ARG(qreal, name->x() + 2));
        EXPECT_EQ(atName, tip);
    }
    // TearDown does not restore the size, so the suite's width is put back here.
    window->resize(1400, 900);
    ASSERT_TRUE(waitFor([] { return window->width() == 1400; }));
}

// Narrowed below the width for the map, the window drops the map beside the list without a script
// error, the list keeps its chosen row, and widened again it shows the map on the same area.
TEST_F(Window, NarrowingTheWindowDropsTheMapWithoutAnError)
{
    const QString chosen = controller->areas()->codeAt(2);
    QMetaObject::invokeMethod(list, "selectArea", Q_ARG(QString, chosen));
    ASSERT_EQ(map->selectedAreaCode(), chosen);

    // A message handler is a plain function pointer, so the lambda cannot capture. The list and
    // the previous handler are therefore static, and the list is cleared in case the test is
    // repeated in the same process.
    static QStringList scriptErrors;
    scriptErrors.clear();
    static QtMessageHandler previous = nullptr;
    previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &message) {
        if (message.contains(QStringLiteral("Error")))
            scriptErrors << message;
        // Passing the message on keeps it in the normal output as well.
        previous(type, context, message);
    });
    window->resize(1000, 900);
    // The result is stored instead of asserted on the spot, because an ASSERT would return from
    // the test with the handler still installed.
    const bool mapGone = waitFor([] {
        window->grabWindow();
        return window->width() == 1000 && !list->findChild<QQuickItem *>(QStringLiteral("mapView"));
    });
    qInstallMessageHandler(previous);
    ASSERT_TRUE(mapGone) << "the map stays beside a narrow list";
    EXPECT_TRUE(scriptErrors.isEmpty()) << scriptErrors.join('\n').toStdString();
    EXPECT_EQ(listSelection(), chosen);

    // The suite goes on with the map beside the list again.
    window->resize(1400, 900);
    // The old map went with the narrow window, so the suite's three static pointers are looked up
    // afresh on each try. Null checks come before loading() because the view may not have been
    // created yet.
    ASSERT_TRUE(waitFor([] {
        mapView = list->findChild<QQuickItem *>(QStringLiteral("mapView"));
        map = mapView ? mapView->findChild<HexMap *>(QStringLiteral("hexMap")) : nullptr;
        mapController = mapView ? mapView->property("controller").value<MapController *>() : nullptr;
        return window->width() == 1400 && map && mapController && !mapController->loading();
    }));
    // This is a newly created map, so the match shows that it took its selection from the list's
    // chosen row.
    EXPECT_EQ(map->selectedAreaCode(), chosen);
}
