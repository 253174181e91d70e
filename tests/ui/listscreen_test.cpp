// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The list screen as a keyboard and screen-reader user meets it: its sort headers, Tab order,
// search field, checked-area chips, figures where nothing is known, and what the accessibility
// interfaces report. The whole application runs offscreen on the sample service.

#include "ages/ageoptions.h"
#include "app/tessalyapp.h"
#include "import/dataupdater.h"
#include "stats/searchusecase.h"
#include "stats/sortorder.h"
#include "store/container.h"
#include "support/appfixture.h"
#include "support/storesupport.h"
#include "support/testsupport.h"
#include "tools/sampleservice/sampleservice.h"
#include "ui/appservices.h"
#include "ui/arealistcontroller.h"
#include "ui/arealistmodel.h"

#include <QAccessible>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QLocale>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

using tessaly::stats::SortColumn;
using tessaly::test::waitFor;
using tessaly::ui::AreaListController;

namespace {

const bool englishLocale = [] {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    return true;
}();

// The object behind an item's Accessible properties. Its change signals are what make the
// accessibility layer announce a change (NameChanged, DescriptionChanged, StateChanged).
QObject *accessibleAttached(QObject *item)
{
    for (QObject *child : item ? item->children() : QObjectList()) {
        if (qstrcmp(child->metaObject()->className(), "QQuickAccessibleAttached") == 0)
            return child;
    }
    return nullptr;
}

class ListScreen : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        using tessaly::test::AppFixture;
        AppFixture::Options options;
        options.service.world.firstDate = "2021-05-20";
        options.windowSize = QSize(1000, 760);
        ASSERT_TRUE(AppFixture::start(options));
        std::tie(service, app, window, list, controller) = AppFixture::parts();
        QObject::connect(controller->searchUseCase(), &tessaly::stats::SearchUseCase::runFinished,
                         [] { ++runsFinished; });
        ASSERT_TRUE(AppFixture::waitForPopulation());
        ASSERT_TRUE(waitFor([] { return !controller->updateStatus()->isLoading() && showsRates(); }, 120000))
            << "the first update did not fill the list";
    }

    static void TearDownTestSuite() { tessaly::test::AppFixture::stop(); }

    void TearDown() override
    {
        EXPECT_TRUE(waitFor([] { return !controller->updateStatus()->isLoading(); }, 120000));
        window->resize(1000, 760);
        controller->ageOptions()->setOptions(tessaly::ages::defaultOptions());
        controller->checked()->clear();
        view()->setProperty("moveDuration", QVariant());
        if (controller->areas()->sortOrder() != tessaly::stats::SortOrder{}) {
            controller->selectSortColumn(AreaListController::NameColumn);
            controller->selectSortColumn(AreaListController::RateColumn);
        }
        search(QString());
        EXPECT_TRUE(waitFor([] { return showsRates(); }));
        EXPECT_TRUE(waitFor([] { return !list->property("sortAnimating").toBool(); }));
    }

    static bool showsRates()
    {
        const auto &rows = controller->areas()->rows();
        return rows.size() == service->world().areas().size() && !rows.empty() &&
               rows.front().lastWeekCaseRate.has_value() && !controller->title().isEmpty();
    }

    // Sets the search text and waits for its run to end.
    static void search(const QString &text)
    {
        const int finished = runsFinished;
        controller->setSearchString(text);
        ASSERT_TRUE(waitFor([finished] { return runsFinished > finished; }));
        // The screen shows a finished run at once.
        QCoreApplication::processEvents();
    }

    // The first visible item named `name` below `from`.
    static QQuickItem *item(QQuickItem *from, const QString &name)
    {
        if (!from)
            return nullptr;
        for (QQuickItem *child : from->childItems()) {
            if (child->objectName() == name && child->isVisible())
                return child;
            if (QQuickItem *found = item(child, name))
                return found;
        }
        return nullptr;
    }
    static QQuickItem *item(const char *name) { return item(list, QString::fromLatin1(name)); }
    static QQuickItem *view() { return item("areaListView"); }
    static QQuickItem *searchField() { return item("searchField"); }

    // The row delegate showing row `row`, or null while it is not made.
    static QQuickItem *listRow(int row)
    {
        auto *content = view()->property("contentItem").value<QQuickItem *>();
        for (QQuickItem *child : content->childItems()) {
            const QVariant index = child->property("index");
            if (index.isValid() && index.toInt() == row && child->isVisible())
                return child;
        }
        return nullptr;
    }

    // Rows whose whole height lies inside the list's visible area.
    static int fullyVisibleRows()
    {
        QQuickItem *rows = view();
        const QRectF shown = rows->mapRectToScene(QRectF(0, 0, rows->width(), rows->height()));
        auto *content = rows->property("contentItem").value<QQuickItem *>();
        int count = 0;
        for (QQuickItem *child : content->childItems()) {
            if (!child->property("index").isValid() || !child->isVisible())
                continue;
            const QRectF at = child->mapRectToScene(QRectF(0, 0, child->width(), child->height()));
            if (at.height() > 0 && shown.contains(at))
                ++count;
        }
        return count;
    }

    static void click(QQuickItem *target) { tessaly::test::clickItem(window, target); }

    static QAccessibleInterface *accessible(QObject *object)
    {
        return object ? QAccessible::queryAccessibleInterface(object) : nullptr;
    }
    static QString accessibleText(QObject *object, QAccessible::Text text = QAccessible::Name)
    {
        QAccessibleInterface *iface = accessible(object);
        return iface ? iface->text(text) : QString();
    }

    // The objectName of the item with the keyboard focus, or of its nearest named ancestor.
    static QString focusName()
    {
        for (QQuickItem *at = window->activeFocusItem(); at; at = at->parentItem()) {
            if (!at->objectName().isEmpty())
                return at->objectName();
        }
        return {};
    }

    static inline tessaly::sampleservice::SampleService *service = nullptr;
    static inline tessaly::TessalyApp *app = nullptr;
    static inline QQuickWindow *window = nullptr;
    static inline QQuickItem *list = nullptr;
    static inline AreaListController *controller = nullptr;
    static inline int runsFinished = 0;
};

using ListAccess = ListScreen;

} // namespace

// The sorted column carries an arrow for its direction; every other header shows none. A screen
// reader hears the order in the header's name, and the change is announced.
TEST_F(ListScreen, TheSortedHeaderShowsItsColumnAndDirection)
{
    struct Step {
        const char *press; // nullptr: the initial order
        const char *sorted;
        const char *arrow;
        const char *spoken;
    };
    const Step steps[] = {
        {nullptr, "rateHeader", "\u25bc", "Last week cases / 100,000, sorted highest first"},
        {"rateHeader", "rateHeader", "\u25b2", "Last week cases / 100,000, sorted lowest first"},
        {"nameHeader", "nameHeader", "\u25b2", "Area, sorted A to Z"},
        {"nameHeader", "nameHeader", "\u25bc", "Area, sorted Z to A"},
        {"growthHeader", "growthHeader", "\u25b2", "Percentage growth in last week, sorted lowest first"},
        {"growthHeader", "growthHeader", "\u25bc", "Percentage growth in last week, sorted highest first"},
    };
    const char *headers[] = {"nameHeader", "rateHeader", "growthHeader"};
    for (const Step &step : steps) {
        SCOPED_TRACE(step.press ? step.press : "initial order");
        std::unique_ptr<QSignalSpy> nameChanges;
        if (step.press) {
            nameChanges = std::make_unique<QSignalSpy>(accessibleAttached(item(step.sorted)), SIGNAL(nameChanged()));
            click(item(step.press));
        }
        for (const char *header : headers) {
            QQuickItem *button = item(header);
            ASSERT_NE(button, nullptr);
            const QString shown = item(button, QStringLiteral("headerText"))->property("text").toString();
            const bool sorted = qstrcmp(header, step.sorted) == 0;
            EXPECT_EQ(shown.endsWith(QString::fromUtf8(step.arrow)), sorted) << header << ": " << shown.toStdString();
            EXPECT_EQ(shown.contains(QChar(0x25b2)) || shown.contains(QChar(0x25bc)), sorted) << header;
            const QString spoken = accessibleText(button);
            if (sorted) {
                EXPECT_EQ(spoken.toStdString(), step.spoken);
            } else {
                EXPECT_FALSE(spoken.contains("sorted")) << header << ": " << spoken.toStdString();
            }
        }
        if (nameChanges) {
            EXPECT_GE(nameChanges->count(), 1) << "no name change announced for " << step.sorted;
        }
    }
    // The visible heading keeps its text; only the spoken one is written out.
    EXPECT_EQ(item("growthHeader")->property("text").toString(), "%age growth in last week");
}

// The tallest band of pixel lines across the rows that are separator colour all along: the
// separators themselves are one pixel high, a block of them is what shows where no row is drawn.
static int separatorBlockHeight(QQuickWindow *window, QQuickItem *rows, const QColor &separator)
{
    const QImage frame = window->grabWindow();
    const QRect area = rows->mapRectToScene(QRectF(40, 0, rows->width() - 80, rows->height())).toRect();
    int run = 0, longest = 0;
    for (int y = area.top(); y < area.bottom() && y < frame.height(); ++y) {
        bool allSeparator = true;
        for (int x = area.left(); x < area.right() && allSeparator; x += 7)
            allSeparator = frame.pixelColor(x, y) == separator;
        run = allSeparator ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

// A new order moves the rows quickly, and while they move, what shows between them is the rows'
// background rather than blocks of separator grey.
TEST_F(ListScreen, ResortedRowsMoveOverTheRowBackground)
{
    // Slowed down, so frames in the middle of the move can be looked at.
    view()->setProperty("moveDuration", 1500);
    const QColor separator = item("rowsBackground")->property("color").value<QColor>();
    click(item("rateHeader"));
    ASSERT_TRUE(list->property("sortAnimating").toBool());
    int framesLookedAt = 0;
    while (list->property("sortAnimating").toBool() && framesLookedAt < 20) {
        ++framesLookedAt;
        const int block = separatorBlockHeight(window, view(), separator);
        EXPECT_LE(block, 2) << "a block of separator colour " << block << " px high in frame " << framesLookedAt;
    }
    ASSERT_TRUE(waitFor([] { return !list->property("sortAnimating").toBool(); }));
    EXPECT_EQ(controller->areas()->sortOrder(), (tessaly::stats::SortOrder{SortColumn::Rate, true}));
}

// On a busy machine the frames of a move come late: the first one only after the time a move may
// take, or far apart, and the list may lay its rows out again in the middle of it. No frame shows
// a block of separator colour where rows should be, and when the move is over every row is in
// its place, one under the other.
TEST_F(ListScreen, ResortedRowsEndInTheirPlacesOnABusyMachine)
{
    struct Case {
        const char *what;
        int firstFrameMs;             // how long the first frame after the click is held up
        int stallMs;                  // how long each later turn of the event loop is held up
        bool relayoutMidway;          // the list lays its rows out again during the move
        bool followChosenRow = false; // the chosen row moves far, and the list scrolls after it
    };
    const Case cases[] = {
        {"the first frame after the move's time", 400, 0, false},
        {"the first frame just before the move's time", 260, 15, false},
        {"slow frames", 0, 120, false},
        {"slow frames and a relayout", 0, 120, true},
        {"a late first frame, then slow ones", 350, 90, true},
        {"the chosen row moves out of view", 0, 0, false, true},
        {"the chosen row moves out of view on a busy machine", 300, 90, false, true},
    };
    const QColor separator = item("rowsBackground")->property("color").value<QColor>();
    const char *headers[] = {"growthHeader", "nameHeader"};
    int headerIndex = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        view()->setProperty("currentIndex", c.followChosenRow ? 0 : -1);
        QMetaObject::invokeMethod(view(), "positionViewAtBeginning");
        const QString chosen = c.followChosenRow ? controller->areas()->codeAt(0) : QString();
        if (c.followChosenRow) {
            // By keyboard: the list had the focus, the header takes it and Space sorts.
            view()->forceActiveFocus();
            QTest::keyClick(window, Qt::Key_Tab, Qt::ShiftModifier);
            QTest::keyClick(window, Qt::Key_Space);
            ++headerIndex;
        } else {
            click(item(headers[headerIndex++ % 2]));
        }
        ASSERT_TRUE(list->property("sortAnimating").toBool());
        QThread::msleep(c.firstFrameMs);
        QCoreApplication::processEvents();
        QElapsedTimer moving;
        moving.start();
        bool relaidOut = false;
        int frames = 0;
        do {
            ++frames;
            const int block = separatorBlockHeight(window, view(), separator);
            EXPECT_LE(block, 2) << "a block of separator colour " << block << " px high in frame " << frames;
            QThread::msleep(c.stallMs);
            if (c.relayoutMidway && !relaidOut) {
                QMetaObject::invokeMethod(view(), "forceLayout");
                relaidOut = true;
            }
            QCoreApplication::processEvents();
        } while (list->property("sortAnimating").toBool() && moving.elapsed() < 5000);
        ASSERT_FALSE(list->property("sortAnimating").toBool()) << "the move never ended";

        QQuickItem *rows = view();
        const qreal rowStep = listRow(0) ? listRow(0)->height() + rows->property("spacing").toReal() : 0;
        ASSERT_GT(rowStep, 0);
        const qreal originY = rows->property("originY").toReal();
        const qreal contentY = rows->property("contentY").toReal();
        const int count = controller->areas()->rowCount();
        // Every row in view is there, in its place.
        const int first = int((contentY - originY) / rowStep);
        const int last = std::min(count - 1, int((contentY - originY + rows->height() - 1) / rowStep));
        ASSERT_GT(last, first + 8);
        for (int row = first; row <= last; ++row) {
            QQuickItem *shown = listRow(row);
            ASSERT_NE(shown, nullptr) << "row " << row << " is missing from the view";
            EXPECT_NEAR(shown->y() - originY, row * rowStep, 0.5) << "row " << row << " is out of its place";
        }
        if (c.followChosenRow) {
            const int current = rows->property("currentIndex").toInt();
            EXPECT_EQ(controller->areas()->codeAt(current), chosen) << "the chosen row stays chosen";
        } else {
            EXPECT_NEAR(contentY, originY, 0.5) << "the list stays at its top";
        }
        EXPECT_LE(separatorBlockHeight(window, rows, separator), 1) << "in the resting list";
    }
}

// A re-sort by keyboard with a chosen row that lands just below the view: the list scrolls after it
// while the rows move, and at rest every row in view is there, in its place.
TEST_F(ListScreen, AResortThatScrollsAfterTheChosenRowLeavesNoHole)
{
    const auto &rows = controller->areas()->rows();
    std::vector<std::pair<double, int>> byGrowth;
    for (int i = 0; i < int(rows.size()); ++i)
        byGrowth.push_back({rows[i].lastWeekCaseGrowth.value_or(-1e9), i});
    std::stable_sort(byGrowth.begin(), byGrowth.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    int chosenRow = -1;
    for (int rank = 18; rank < 60 && chosenRow < 0; ++rank) {
        if (byGrowth[std::size_t(rank)].second < 10)
            chosenRow = byGrowth[std::size_t(rank)].second;
    }
    ASSERT_GE(chosenRow, 0) << "no row in view that sorts just below it";
    const QString chosen = controller->areas()->codeAt(chosenRow);
    view()->setProperty("currentIndex", chosenRow);
    view()->forceActiveFocus();
    QTest::keyClick(window, Qt::Key_Tab, Qt::ShiftModifier);
    ASSERT_EQ(focusName(), "growthHeader");
    QTest::keyClick(window, Qt::Key_Space);
    ASSERT_TRUE(waitFor([] {
        window->grabWindow();
        return !list->property("sortAnimating").toBool();
    }));
    window->grabWindow();

    QQuickItem *rowsView = view();
    const qreal rowStep = listRow(0) ? listRow(0)->height() + rowsView->property("spacing").toReal()
                                     : (listRow(rowsView->property("currentIndex").toInt())->height() + 1);
    const qreal originY = rowsView->property("originY").toReal();
    const qreal contentY = rowsView->property("contentY").toReal();
    const int first = int((contentY - originY) / rowStep);
    const int last = int((contentY - originY + rowsView->height() - 1) / rowStep);
    for (int row = first; row <= last; ++row) {
        QQuickItem *shown = listRow(row);
        ASSERT_NE(shown, nullptr) << "row " << row << " is missing from the view";
        EXPECT_NEAR(shown->y() - originY, row * rowStep, 0.5) << "row " << row;
    }
    EXPECT_EQ(controller->areas()->codeAt(rowsView->property("currentIndex").toInt()), chosen);
    EXPECT_LE(separatorBlockHeight(window, rowsView, item("rowsBackground")->property("color").value<QColor>()), 1);
}

TEST_F(ListScreen, TheMoveIsSkippedWhileAnUpdateRuns)
{
    service->setFaults({tessaly::sampleservice::Fault{tessaly::sampleservice::Fault::Kind::Slow, 0}});
    controller->updateStatus()->startUpdate();
    ASSERT_TRUE(controller->updateStatus()->isLoading());
    controller->selectSortColumn(AreaListController::NameColumn);
    EXPECT_FALSE(list->property("sortAnimating").toBool()) << "rows go straight to their places";
    controller->updateStatus()->cancelUpdate();
    service->setFaults({});
}

// On a wide window the header and rows keep a readable width, centred; the figures stay near
// the names.
// Once the update has ended and nothing moves, the window draws nothing: a hidden progress bar
// that ran on had it drawn sixty times a second, costing the CPU and holding each keystroke's
// results back a frame.
TEST_F(ListScreen, AnIdleWindowDrawsNoFrames)
{
    ASSERT_FALSE(controller->updateStatus()->isLoading());
    QTest::qWait(300);
    int frames = 0;
    const QMetaObject::Connection counting =
        QObject::connect(window, &QQuickWindow::frameSwapped, window, [&frames] { ++frames; });
    QTest::qWait(1000);
    QObject::disconnect(counting);
    // A text cursor blinking in a focused field draws two a second.
    EXPECT_LE(frames, 4) << "frames drawn in a second with nothing moving";
}

TEST_F(ListScreen, RowsKeepAReadableWidthOnWideWindows)
{
    struct Case {
        int windowWidth;
        bool bounded;
    };
    for (const Case c : {Case{720, false}, Case{1190, true}}) {
        SCOPED_TRACE(c.windowWidth);
        window->resize(c.windowWidth, 760);
        QQuickItem *header = item("areaListHeader");
        ASSERT_TRUE(waitFor([&] {
            window->grabWindow();
            return list->width() == c.windowWidth;
        }));
        ASSERT_NE(header, nullptr);
        const qreal rowsWidth = view()->width();
        if (c.bounded) {
            EXPECT_LE(rowsWidth, 760);
            const QPointF left = view()->mapToScene(QPointF(0, 0));
            EXPECT_NEAR(left.x(), c.windowWidth - (left.x() + rowsWidth), 2.0) << "centred";
        } else {
            EXPECT_GT(rowsWidth, c.windowWidth - 60) << "a narrow window gives the rows all its width";
        }
    }
}

// The Tab order runs from the search field through the headers into the list and on; Shift+Tab
// comes back the same way. The list starts on its first row when Tab brings the focus in.
TEST_F(ListScreen, TabReachesTheListAndShiftTabLeavesIt)
{
    view()->setProperty("currentIndex", -1);
    searchField()->forceActiveFocus();
    std::vector<QString> order;
    for (int i = 0; i < 12 && focusName() != "areaListView"; ++i) {
        QTest::keyClick(window, Qt::Key_Tab);
        order.push_back(focusName());
    }
    ASSERT_EQ(focusName(), "areaListView") << "Tab never reached the list";
    const std::vector<QString> headers = {"nameHeader", "rateHeader", "growthHeader", "areaListView"};
    ASSERT_GE(order.size(), headers.size());
    EXPECT_TRUE(std::equal(headers.begin(), headers.end(), order.end() - long(headers.size())))
        << "the headers come just before the list";
    EXPECT_EQ(view()->property("currentIndex").toInt(), 0) << "the first row is the keyboard's";
    QTest::keyClick(window, Qt::Key_Down);
    EXPECT_EQ(view()->property("currentIndex").toInt(), 1);

    QTest::keyClick(window, Qt::Key_Tab);
    EXPECT_NE(focusName(), "areaListView") << "Tab leaves the list";
    QTest::keyClick(window, Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(focusName(), "areaListView") << "Shift+Tab comes back to it";
    EXPECT_EQ(view()->property("currentIndex").toInt(), 1) << "on the row it left";
    QTest::keyClick(window, Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(focusName(), "growthHeader");
}

TEST_F(ListScreen, EscapeEmptiesTheSearchAndTheFieldShowsItsFocus)
{
    QQuickItem *frame = searchField()->parentItem();
    view()->forceActiveFocus();
    const int unfocused = frame->property("border").value<QObject *>()->property("width").toInt();
    searchField()->forceActiveFocus();
    EXPECT_GT(frame->property("border").value<QObject *>()->property("width").toInt(), unfocused)
        << "a thicker frame while the field has the focus";

    for (const char letter : service->world().areas().front().name.substr(0, 4))
        QTest::keyClick(window, letter);
    ASSERT_TRUE(waitFor([] { return controller->areas()->rowCount() < int(service->world().areas().size()); }));
    const int finished = runsFinished;
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_EQ(searchField()->property("text").toString(), "");
    EXPECT_EQ(controller->searchString(), "");
    ASSERT_TRUE(waitFor([finished] { return runsFinished > finished && showsRates(); }));
    EXPECT_TRUE(searchField()->hasActiveFocus()) << "the focus stays in the field";
}

// The checked areas show as chips above the list, also those the search hides; a chip unchecks
// its area, and the note of a refused check goes by itself.
TEST_F(ListScreen, CheckedAreasShowAsRemovableChips)
{
    auto *checked = controller->checked();
    const auto code = [](int row) { return controller->areas()->codeAt(row); };
    const auto name = [](int row) { return QString::fromStdString(controller->areas()->rows()[row].name); };
    const QString first = name(0), second = name(1);
    checked->toggle(code(0));
    checked->toggle(code(1));
    const auto chipTexts = [] {
        QStringList texts;
        QQuickItem *chips = item("checkedChips");
        for (QQuickItem *chip : chips ? chips->childItems() : QList<QQuickItem *>()) {
            if (chip->objectName() == "checkedChip" && chip->isVisible())
                texts.append(chip->property("text").toString());
        }
        return texts;
    };
    ASSERT_TRUE(waitFor([&] { return chipTexts().size() == 2; }));
    EXPECT_TRUE(chipTexts()[0].startsWith(first));

    // The search hides the second area: its chip stays.
    search(first);
    ASSERT_FALSE(controller->areas()->areaWithCode(code(1)) && first != second) << "the search hides the second";
    EXPECT_EQ(chipTexts().size(), 2);
    EXPECT_TRUE(chipTexts()[1].startsWith(second)) << chipTexts().join('|').toStdString();

    // Its chip unchecks it, though its row is hidden.
    QQuickItem *chips = item("checkedChips");
    QQuickItem *secondChip = nullptr;
    for (QQuickItem *chip : chips->childItems()) {
        if (chip->objectName() == "checkedChip" && chip->property("text").toString().startsWith(second))
            secondChip = chip;
    }
    ASSERT_NE(secondChip, nullptr);
    EXPECT_EQ(accessibleText(secondChip), "Uncheck " + second);
    click(secondChip);
    EXPECT_EQ(checked->names(), QStringList{first});

    // At the limit a further check is refused with a note, which goes by itself.
    search(QString());
    checked->setNoteTimeout(50);
    for (int row = 1; checked->codes().size() < checked->limit(); ++row)
        checked->toggle(code(row));
    EXPECT_FALSE(checked->toggle(code(10)));
    EXPECT_FALSE(checked->note().isEmpty());
    EXPECT_TRUE(waitFor([&] { return checked->note().isEmpty(); })) << "the note lingers";
    EXPECT_EQ(checked->codes().size(), checked->limit()) << "the checks stay";
}

// "Clear" vanishes as it is pressed; the keyboard goes on in the list, not nowhere.
TEST_F(ListScreen, FocusGoesToTheListAfterClear)
{
    controller->checked()->toggle(controller->areas()->codeAt(0));
    QQuickItem *clear = nullptr;
    ASSERT_TRUE(waitFor([&] { return (clear = item("clearChecksButton")) != nullptr; }));
    clear->forceActiveFocus();
    QTest::keyClick(window, Qt::Key_Space);
    EXPECT_TRUE(controller->checked()->codes().isEmpty());
    EXPECT_FALSE(clear->isVisible());
    EXPECT_EQ(focusName(), "areaListView");
}

// Where nothing is known, the statistics row shows "-" and a sentence that says why, not zeros;
// the title keeps the newest date when a search finds nothing.
TEST_F(ListScreen, NoZerosWhereNothingIsKnown)
{
    const QString date = controller->title();
    const auto cell = [](const char *name) {
        return item(item("statSummary"), QString::fromLatin1(name))->property("value").toString();
    };
    struct Case {
        const char *name;
        std::function<void()> arrange;
        const char *note;
    };
    const Case cases[] = {
        {"no band chosen",
         [] {
             auto options = controller->ageOptions()->options();
             for (auto &option : options)
                 option.isEnabled = false;
             controller->ageOptions()->setOptions(options);
             search(QString());
         },
         "No age band is chosen: choose one above to see figures."},
        {"no area matches", [] { search(QStringLiteral("no such area")); },
         "No area matches the search, so there are no figures."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        ASSERT_TRUE(waitFor([&] { return controller->statsNote() == c.note; }))
            << controller->statsNote().toStdString();
        for (const char *name : {"count", "median", "min", "max"})
            EXPECT_EQ(cell(name), "-") << name;
        QQuickItem *note = item("statsNote");
        ASSERT_NE(note, nullptr);
        EXPECT_EQ(note->property("text").toString(), c.note);
        EXPECT_EQ(controller->title(), date) << "the newest date stays in the title";
        controller->ageOptions()->setOptions(tessaly::ages::defaultOptions());
        search(QString());
    }
    ASSERT_TRUE(waitFor([] { return controller->statsNote().isEmpty(); }));
    EXPECT_EQ(item("statsNote"), nullptr);
    EXPECT_EQ(cell("count"), QString::number(service->world().areas().size()));
}

// At 800x500 the list shows at least ten whole rows; at the minimum size it still shows rows.
TEST_F(ListScreen, SmallWindowsStillShowTheList)
{
    struct Case {
        QSize size;
        int atLeast;
    };
    for (const Case c : {Case{{800, 500}, 10}, Case{window->minimumSize().expandedTo({1, 1}), 1}}) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(c.size.width()).arg(c.size.height()).toStdString());
        window->resize(c.size);
        ASSERT_TRUE(waitFor([&] {
            window->grabWindow();
            return list->size() == QSizeF(c.size);
        }));
        EXPECT_GE(fullyVisibleRows(), c.atLeast);
    }
}

// The scene height of the middle of a text item's lines, wherever its vertical alignment puts them.
static qreal textMiddle(QQuickItem *text)
{
    const qreal height = text->height();
    const qreal content = text->property("contentHeight").toReal();
    const int alignment = text->property("verticalAlignment").toInt();
    const qreal top = alignment == Qt::AlignVCenter  ? (height - content) / 2
                      : alignment == Qt::AlignBottom ? height - content
                                                     : 0;
    return text->mapToScene(QPointF(0, top + content / 2)).y();
}

// The column headings share one middle line, in a full window and in a low one where they wrap to
// two lines: the heading of the rate lines, which is not a button, sat lower than the others.
TEST_F(ListScreen, TheColumnHeadingsShareOneMiddleLine)
{
    for (const QSize size : {QSize(1000, 800), QSize(800, 500)}) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()).toStdString());
        window->resize(size);
        ASSERT_TRUE(waitFor([&] {
            window->grabWindow();
            return list->size() == QSizeF(size);
        }));
        QQuickItem *trend = item("trendHeader");
        ASSERT_NE(trend, nullptr);
        EXPECT_GE(trend->property("lineCount").toInt(), 2) << "the heading should wrap in its column";
        const qreal middle = textMiddle(item(item("rateHeader"), QStringLiteral("headerText")));
        for (QQuickItem *heading : {trend, item(item("growthHeader"), QStringLiteral("headerText")),
                                    item(item("nameHeader"), QStringLiteral("headerText"))})
            EXPECT_NEAR(textMiddle(heading), middle, 1.0) << heading->objectName().toStdString();
    }
}

// A row is heard with its name, its place among all rows and its figures, and it reports its own
// check when Space checks it.
TEST_F(ListAccess, RowsSayWhereTheyAreAndTheirCheck)
{
    QQuickItem *rows = view();
    rows->forceActiveFocus();
    rows->setProperty("currentIndex", 29);
    QQuickItem *row = nullptr;
    ASSERT_TRUE(waitFor([&] { return (row = listRow(29)) != nullptr; }));
    QAccessibleInterface *iface = accessible(row);
    ASSERT_NE(iface, nullptr);
    const auto &area = controller->areas()->rows()[29];
    EXPECT_EQ(iface->role(), QAccessible::ListItem);
    EXPECT_EQ(iface->text(QAccessible::Name).toStdString(), area.name);
    const QString total = QString::number(controller->areas()->rowCount());
    const QString description = iface->text(QAccessible::Description);
    EXPECT_TRUE(description.startsWith("30 of " + total + ". ")) << description.toStdString();
    EXPECT_TRUE(description.contains("percentage growth in last week")) << description.toStdString();
    EXPECT_FALSE(description.contains("%age"));
    EXPECT_TRUE(iface->state().checkable);
    EXPECT_FALSE(iface->state().checked);
    EXPECT_TRUE(iface->state().focused);

    QSignalSpy checkedChanges(accessibleAttached(row), SIGNAL(checkedChanged(bool)));
    QTest::keyClick(window, Qt::Key_Space);
    EXPECT_TRUE(iface->state().checked) << "the row itself is checked";
    EXPECT_EQ(checkedChanges.count(), 1) << "the row announces its new state";
    // The box inside is only a picture of the check: no second, separate check box.
    for (int i = 0; i < iface->childCount(); ++i)
        EXPECT_NE(iface->child(i)->role(), QAccessible::CheckBox);
}

// The controls around the list are named and their states read as they look.
TEST_F(ListAccess, ControlsAreNamedAndTheirStatesRead)
{
    QQuickItem *compare = item("compareButton");
    ASSERT_NE(compare, nullptr);
    ASSERT_FALSE(compare->isEnabled());
    // A greyed Compare reads as unavailable and is not offered to the keyboard.
    EXPECT_EQ(accessibleText(compare), "Compare the checked areas");
    EXPECT_TRUE(accessible(compare)->state().disabled);
    EXPECT_FALSE(accessible(compare)->state().focusable);
    controller->checked()->toggle(controller->areas()->codeAt(0));
    controller->checked()->toggle(controller->areas()->codeAt(1));
    ASSERT_TRUE(waitFor([&] { return compare->isEnabled(); }));
    EXPECT_EQ(accessibleText(compare), "Compare the checked areas");
    EXPECT_FALSE(accessible(compare)->state().disabled);
    EXPECT_TRUE(accessible(compare)->state().focusable);

    // The age opener: what it opens, and whether it is open, as a state.
    QQuickItem *ages = item("ageSummaryButton");
    ASSERT_NE(ages, nullptr);
    EXPECT_EQ(accessibleText(ages), QStringLiteral("Age bands: 10–14"));
    EXPECT_TRUE(accessibleText(ages, QAccessible::Description).startsWith("Collapsed"));
    EXPECT_TRUE(accessible(ages)->state().expandable);
    EXPECT_TRUE(accessible(ages)->state().collapsed);
    click(ages);
    EXPECT_TRUE(accessibleText(ages, QAccessible::Description).startsWith("Expanded"));
    EXPECT_TRUE(accessible(ages)->state().expanded);
    EXPECT_FALSE(accessible(ages)->state().collapsed);
    click(ages);

    QQuickItem *scrollBar = nullptr;
    for (QObject *child : view()->findChildren<QObject *>()) {
        if (child->inherits("QQuickScrollBar"))
            scrollBar = qobject_cast<QQuickItem *>(child);
    }
    ASSERT_NE(scrollBar, nullptr);
    EXPECT_EQ(accessibleText(scrollBar), "Scroll the areas");
    EXPECT_EQ(accessibleText(item("growthHeader")).left(30), "Percentage growth in last week");
}

// Typing in the search field changes the field's description, which a screen reader speaks for
// the focused field.
TEST_F(ListAccess, SearchResultCountIsAnnounced)
{
    searchField()->forceActiveFocus();
    const std::string first = service->world().areas().front().name;
    struct Case {
        QString text;
        QString said;
    };
    const Case cases[] = {
        {QStringLiteral("no such area"), QStringLiteral("No area matches")},
        {QString::fromStdString(first), QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        QSignalSpy descriptionChanges(accessibleAttached(searchField()), SIGNAL(descriptionChanged()));
        search(c.text);
        const int rows = controller->areas()->rowCount();
        const QString expected = !c.said.isEmpty() ? c.said
                                 : rows == 1       ? QStringLiteral("1 area matches")
                                                   : QStringLiteral("%1 areas match").arg(rows);
        ASSERT_TRUE(waitFor([&] { return accessibleText(searchField(), QAccessible::Description) == expected; }))
            << accessibleText(searchField(), QAccessible::Description).toStdString();
        EXPECT_GE(descriptionChanges.count(), 1) << "the new count is not announced";
    }
}

// The failure alert has its text when it appears; a retry says that it runs, and its message goes
// once data arrives.
TEST_F(ListAccess, TheFailureAlertIsNeverEmptyAndARetrySaysSo)
{
    using tessaly::sampleservice::Fault;
    // The alert is announced as it shows: its name must be set by then.
    QQuickItem *banner = list->findChild<QQuickItem *>(QStringLiteral("updateMessage"));
    ASSERT_NE(banner, nullptr);
    ASSERT_FALSE(banner->isVisible());
    std::optional<QString> nameWhenShown;
    QObject::connect(banner, &QQuickItem::visibleChanged, banner, [&] {
        if (banner->isVisible() && !nameWhenShown)
            nameWhenShown = accessibleText(banner);
    });
    service->setFaults({Fault{Fault::Kind::Status, 0, 503}});
    controller->updateStatus()->startUpdate();
    ASSERT_TRUE(waitFor([] { return !controller->updateStatus()->isLoading(); }, 60000));
    ASSERT_TRUE(waitFor([&] { return nameWhenShown.has_value(); }));
    EXPECT_EQ(*nameWhenShown, controller->updateStatus()->message()) << "the alert showed before its text was set";
    EXPECT_EQ(accessible(banner)->role(), QAccessible::AlertMessage);
    EXPECT_TRUE(controller->updateStatus()->failed());

    // The retry: slow, so its message can be seen before the data arrives.
    service->setFaults({Fault{Fault::Kind::Slow, 0}});
    controller->updateStatus()->startUpdate();
    EXPECT_EQ(controller->updateStatus()->message(), "Trying again…");
    EXPECT_FALSE(controller->updateStatus()->failed()) << "no red banner while the retry runs";
    QQuickItem *bar = nullptr;
    ASSERT_TRUE(waitFor([&] { return (bar = item("progressBar")) != nullptr; }, 60000));
    EXPECT_EQ(accessible(bar)->role(), QAccessible::ProgressBar);
    // The value in its name, as the accessibility layer gives a progress bar no value of its own.
    const QString count = item("progressLabel")->property("text").toString();
    EXPECT_FALSE(count.isEmpty());
    EXPECT_EQ(accessibleText(bar), "Update progress, " + count);
    QAccessibleValueInterface *value = accessible(bar)->valueInterface();
    ASSERT_NE(value, nullptr) << "the bar's value as a value, too";
    EXPECT_EQ(value->currentValue().toDouble(), bar->property("value").toDouble());
    EXPECT_EQ(value->maximumValue().toDouble(), bar->property("to").toDouble());

    // Escape in the search field empties the field; the update runs on.
    searchField()->forceActiveFocus();
    QTest::keyClick(window, 'x');
    ASSERT_EQ(searchField()->property("text").toString(), "x");
    // (No events run between the two looks at the update: only Escape can end it here.)
    const bool running = controller->updateStatus()->isLoading();
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_EQ(searchField()->property("text").toString(), "");
    EXPECT_EQ(controller->updateStatus()->isLoading(), running) << "Escape in the field cancelled the update";
    ASSERT_TRUE(waitFor([] { return controller->updateStatus()->message().isEmpty(); }, 60000))
        << "the retry's message stays after data arrived";
    service->setFaults({});
}
