// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The QML panels, loaded from the Tessaly module into an offscreen window.

#include "ages/ageoptions.h"
#include "stats/distributionstats.h"
#include "support/testsupport.h"
#include "ui/statstexts.h"

#include <QLocale>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

// Shows single QML panels in a window of their own, sets their properties from C++ and checks the
// texts, sizes and visibility that result. Each test gets a fresh engine and window from the
// fixture; create() loads a panel, hands it to the window and lays it out, and child() and text()
// then read the parts by object name. After a property changes, settle() has to run before a width
// or height is read, because layout follows the change only then. Locale and control style are
// fixed for the whole program before the first test starts.
Q_IMPORT_QML_PLUGIN(TessalyPlugin)

using tessaly::test::waitFor;
using tessaly::ui::StatsTexts;

namespace {

// The shared formats follow the default locale; these tests read English texts.
const bool englishLocale = [] {
    // Runs during static initialisation, so before any test body. Locales that are
    // default-constructed later take this one, which is what makes texts such as "0.0%" the same
    // on each machine.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    // The style has to be chosen before the first QML that imports Qt Quick Controls is loaded;
    // after that the choice has no effect.
    QQuickStyle::setStyle(QStringLiteral("Fusion"));
    return true;
}();

const std::vector<double> growthBounds = {0.0, 0.2, 0.5, 1.0, 1.5, 2.0, 3.0};

class Panels : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Lets the engine find the module's description under the resource root. It must be set
        // before create() loads a panel, since imports are resolved during loading.
        engine.addImportPath(QStringLiteral("qrc:/"));
        // Larger than the default panel width of 800, so the centre of a control that click() aims
        // at lies inside the window.
        window.resize(900, 700);
        window.show();
    }

    // Creates one panel of the module with `properties`, `width` wide, and waits for its layout.
    QQuickItem *create(const QString &name, const QVariantMap &properties, qreal width = 800)
    {
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/Tessaly/%1.qml").arg(name)));
        // The properties are set before the panel's bindings are first evaluated, so a panel with
        // required properties can be created at all and does not first run with empty values.
        std::unique_ptr<QObject> object(component.createWithInitialProperties(properties));
        if (!object) {
            ADD_FAILURE() << name.toStdString() << ": " << component.errorString().toStdString();
            return nullptr;
        }
        // Ownership moves from the smart pointer to the window through setParent().
        // setParentItem() is a separate step: it places the item in the scene, without which it
        // would be neither laid out nor drawn.
        auto *item = qobject_cast<QQuickItem *>(object.release());
        item->setParent(&window);
        item->setParentItem(window.contentItem());
        item->setWidth(width);
        settle();
        return item;
    }

    // Runs pending polish and layout: grabbing the window polishes and renders it at once.
    void settle()
    {
        // Queued events go first, so that whatever they change is covered by the polish that
        // follows.
        QCoreApplication::processEvents();
        window.grabWindow();
    }

    // The first object named `name` below `parent`, through child items (which is where a
    // Repeater puts its delegates) and child objects.
    static QObject *find(QObject *parent, const QString &name)
    {
        // The parent must not be null. Direct children are compared before any of them is searched
        // deeper, so the match nearest to the parent wins within a branch. An item may stand in
        // both lists; that only means it is looked at twice.
        QList<QObject *> below = parent->children();
        if (auto *item = qobject_cast<QQuickItem *>(parent)) {
            for (QQuickItem *childItem : item->childItems())
                below.append(childItem);
        }
        for (QObject *object : below) {
            if (object->objectName() == name)
                return object;
        }
        for (QObject *object : below) {
            if (QObject *found = find(object, name))
                return found;
        }
        return nullptr;
    }

    template <typename T = QQuickItem> T *child(QObject *parent, const QString &name)
    {
        // A missing object and one of the wrong type both give null here. The check records a
        // failure but does not end the test, so callers that go on to use the pointer have to
        // assert on it themselves.
        auto *found = qobject_cast<T *>(find(parent, name));
        EXPECT_NE(found, nullptr) << "no child named " << name.toStdString();
        return found;
    }

    void click(QQuickItem *item)
    {
        // The item needs its final size and place first, as the centre is worked out in window
        // coordinates from the current layout. A button of 100 by 40 is hit at (50, 20) from its
        // corner.
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(&window, Qt::LeftButton, {}, centre.toPoint());
    }

    // A null item gives an empty string, so a missing label shows up as a failed comparison and
    // not as a crash.
    static QString text(QObject *item) { return item ? item->property("text").toString() : QString(); }

    // Declared before the window so that it is destroyed after it: the window owns the panels, and
    // they need their engine until they are gone.
    QQmlEngine engine;
    QQuickWindow window;
};

} // namespace

TEST_F(Panels, ProgressBarFillsInProportionAndLabelsTheCounts)
{
    struct Case {
        const char *name;
        double numerator, denominator;
        double fraction; // of the bar's width
        const char *label;
    };
    // The ties tell rounding to even apart from rounding half up, which would turn 12.5 into 13.
    // The fill still uses the unrounded 12.5 / 315. Above the total, the fill stops at the full
    // width while the label keeps 400, and 0 of 0 must give width 0, not the result of dividing by
    // zero.
    const Case cases[] = {
        {"nothing yet", 0, 315, 0.0, "0 of 315"},
        {"part way", 12, 315, 12.0 / 315, "12 of 315"},
        {"ties go to even", 12.5, 315, 12.5 / 315, "12 of 315"},
        {"tie up to even", 13.5, 315, 13.5 / 315, "14 of 315"},
        {"more than expected", 400, 315, 1.0, "400 of 315"},
        {"no denominator", 0, 0, 0.0, "0 of 0"},
    };
    QQuickItem *view = create(QStringLiteral("ProgressView"), {}, 600);
    ASSERT_NE(view, nullptr);
    QQuickItem *bar = child(view, QStringLiteral("progressBar"));
    QQuickItem *fill = child(view, QStringLiteral("progressFill"));
    QObject *label = child<QObject>(view, QStringLiteral("progressLabel"));
    ASSERT_TRUE(bar && fill && label);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        view->setProperty("numerator", c.numerator);
        view->setProperty("denominator", c.denominator);
        settle();
        EXPECT_EQ(text(label), c.label);
        // Without a real width the next check would prove nothing: with a bar of width 0, a fill
        // of width 0 matches any fraction.
        EXPECT_GT(bar->width(), 100);
        EXPECT_NEAR(fill->width(), bar->width() * c.fraction, 0.01);
        EXPECT_EQ(bar->height(), 20);
    }
}

// The update's row: the share done fills the bar while it is known; while it is not, a piece of
// fill sweeps across instead of a bar that claims to be full, and the label says what is known.
TEST_F(Panels, UpdateProgressShowsAShareOnlyWhereItIsKnown)
{
    struct Case {
        const char *name;
        double fraction;
        const char *text;
        bool sweeps;
        double filled; // of the bar's width, while it does not sweep
    };
    // A fraction of -1 stands for a share that is not known. One row goes through all the cases in
    // turn, so the last one also proves that the sweep comes back after a known share has been
    // shown.
    const Case cases[] = {
        {"first download, nothing yet", -1, "Waiting for page 1…", true, 0},
        {"first download part way", -1, "Page 3 · 14,208 rows · 2021-08-04 back to 2021-05-04", true, 0},
        {"an update whose end is known", 0.25, "Page 1 · 630 rows · 2021-08-04 back to 2021-08-03", false, 0.25},
        {"an update at its end", 1, "Page 2 · 3,150 rows", false, 1},
        {"back to not known", -1, "Waiting for page 2…", true, 0},
    };
    QQuickItem *row = create(QStringLiteral("UpdateProgressRow"), {}, 700);
    ASSERT_NE(row, nullptr);
    QQuickItem *bar = child(row, QStringLiteral("progressBar"));
    QQuickItem *fill = child(row, QStringLiteral("progressFill"));
    QQuickItem *sweep = child(row, QStringLiteral("progressSweep"));
    QObject *label = child<QObject>(row, QStringLiteral("progressLabel"));
    ASSERT_TRUE(bar && fill && sweep && label);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        row->setProperty("fraction", c.fraction);
        row->setProperty("text", QString::fromUtf8(c.text));
        settle();
        EXPECT_EQ(text(label), QString::fromUtf8(c.text));
        EXPECT_EQ(bar->property("indeterminate").toBool(), c.sweeps);
        EXPECT_EQ(sweep->isVisible(), c.sweeps);
        EXPECT_EQ(fill->isVisible(), !c.sweeps);
        if (!c.sweeps) {
            EXPECT_NEAR(fill->width(), bar->width() * c.filled, 0.01);
        }
        EXPECT_GT(bar->width(), 100) << "a long label leaves the bar room";
    }
}

TEST_F(Panels, AgeTogglesShowAndFlipTheirBand)
{
    tessaly::ages::AgeOptions options;
    // The view works on this very object, so a click can be checked on the options and a change to
    // the options can be checked in the view.
    QQuickItem *view =
        create(QStringLiteral("AgeOptionsView"), {{"ageOptions", QVariant::fromValue<QObject *>(&options)}});
    ASSERT_NE(view, nullptr);

    int shownOn = 0;
    for (const auto &band : tessaly::ages::ageBands()) {
        QQuickItem *toggle = child(view, QStringLiteral("age_%1").arg(QString::fromStdString(band)));
        ASSERT_NE(toggle, nullptr);
        EXPECT_EQ(text(toggle), tessaly::ages::bandLabel(band)) << "labelled with the band's range";
        if (toggle->property("checked").toBool()) {
            // Counting the checked toggles as well as comparing their band proves that "10_14" is
            // on and that it is the only one.
            ++shownOn;
            EXPECT_EQ(band, "10_14");
        }
    }
    EXPECT_EQ(shownOn, 1);

    QSignalSpy announced(&options, &tessaly::ages::AgeOptions::optionsAboutToChange);
    QQuickItem *teens = child(view, QStringLiteral("age_10_14"));
    click(teens);
    // The options change within the click itself; the view's state is read only after settle().
    EXPECT_TRUE(options.enabledAges().empty());
    settle();
    EXPECT_FALSE(teens->property("checked").toBool());

    click(teens);
    EXPECT_EQ(options.enabledAges(), std::vector<std::string>{"10_14"});
    EXPECT_EQ(announced.count(), 2);

    // A change made elsewhere shows at once.
    options.setEnabled(0, true);
    settle();
    EXPECT_TRUE(child(view, QStringLiteral("age_00_04"))->property("checked").toBool());
}

TEST_F(Panels, AgeGridColumnsAdaptToTheWidth)
{
    tessaly::ages::AgeOptions options;
    QQuickItem *view =
        create(QStringLiteral("AgeOptionsView"), {{"ageOptions", QVariant::fromValue<QObject *>(&options)}});
    ASSERT_NE(view, nullptr);
    QQuickItem *toggle = child(view, QStringLiteral("age_00_04"));
    // Higher than any column count to come, so the first and widest step passes the comparison.
    int previousColumns = 1000;
    for (qreal width : {1400.0, 900.0, 600.0, 400.0, 250.0, 160.0, 80.0}) {
        SCOPED_TRACE(width);
        view->setWidth(width);
        settle();
        const int columns = view->property("columns").toInt();
        EXPECT_LE(columns, previousColumns) << "a narrower panel never has more columns";
        EXPECT_GE(toggle->width(), 74);
        EXPECT_LE(toggle->width(), 120);
        // The columns fit the width (a single column may overflow a panel narrower than 74).
        if (columns > 1) {
            // The columns and the gaps between them must fit, with half a pixel for rounding. At
            // width 250, for instance, four toggles of the smallest width would already need 4 *
            // 74 = 296, so at most three can stand side by side.
            EXPECT_LE(columns * toggle->width() + (columns - 1) * view->property("spacing").toReal(), width + 0.5);
        }
        previousColumns = columns;
    }
    // At the last width, 80, two toggles would need at least 148, so one column is left. Widening
    // afterwards shows that the count also grows again.
    EXPECT_EQ(previousColumns, 1);
    view->setWidth(600);
    settle();
    EXPECT_GT(view->property("columns").toInt(), 4);
}

TEST_F(Panels, SummaryOfTheEmptyStatistics)
{
    const StatsTexts empty = StatsTexts::make({}, tessaly::ui::percentFormat());
    QQuickItem *view = create(QStringLiteral("StatSummaryView"), {{"stats", QVariant::fromValue(empty)}});
    ASSERT_NE(view, nullptr);
    struct Cell {
        const char *name, *label, *value;
    };
    for (const Cell &cell : {Cell{"count", "Count", "0"}, Cell{"median", "Median", "0.0%"}, Cell{"min", "Min", "0.0%"},
                             Cell{"max", "Max", "0.0%"}}) {
        SCOPED_TRACE(cell.name);
        QQuickItem *stat = child(view, QString::fromLatin1(cell.name));
        ASSERT_NE(stat, nullptr);
        // The names "label" and "value" repeat in each figure, so they are looked up below the
        // figure and not below the whole view.
        EXPECT_EQ(text(child<QObject>(stat, QStringLiteral("label"))), cell.label);
        EXPECT_EQ(text(child<QObject>(stat, QStringLiteral("value"))), cell.value);
    }
}

TEST_F(Panels, GrowthPageShowsHistogramAndQuintilesFromTenValues)
{
    // Nine values, one short of what the details need; the tenth is added further down. Two of
    // them, -0.5 and -0.1, lie below zero and make up the first row's count of 2.
    std::vector<double> values = {-0.5, -0.1, 0.1, 0.3, 0.7, 1.2, 1.7, 2.5, 3.5};
    const auto page = [&](const std::vector<double> &v) {
        const auto stats = tessaly::stats::DistributionStats::compute(v, growthBounds);
        return create(QStringLiteral("GrowthStatsView"),
                      {{"heading", QStringLiteral("05_09, 10_14 - Selected areas")},
                       {"stats", QVariant::fromValue(StatsTexts::make(stats, tessaly::ui::percentFormat()))}});
    };

    QQuickItem *nine = page(values);
    ASSERT_NE(nine, nullptr);
    EXPECT_EQ(nine->property("title").toString(), "Change since previous week");
    EXPECT_EQ(text(child<QObject>(nine, QStringLiteral("heading"))), "05_09, 10_14 - Selected areas");
    EXPECT_TRUE(child(nine, QStringLiteral("summary"))->isVisible());
    EXPECT_FALSE(child(nine, QStringLiteral("details"))->isVisible());

    values.push_back(4.0);
    QQuickItem *ten = page(values);
    ASSERT_NE(ten, nullptr);
    EXPECT_TRUE(child(ten, QStringLiteral("details"))->isVisible());
    QObject *buckets = child<QObject>(ten, QStringLiteral("bucketRows"));
    ASSERT_NE(buckets, nullptr);
    ASSERT_EQ(buckets->property("count").toInt(), 8);
    QQuickItem *firstRow = nullptr;
    // The repeater is known here only as a QObject, so its itemAt() is called by name. The pointer
    // stays null if the call fails, which the assertion after it catches.
    QMetaObject::invokeMethod(buckets, "itemAt", Q_RETURN_ARG(QQuickItem *, firstRow), Q_ARG(int, 0));
    ASSERT_NE(firstRow, nullptr);
    EXPECT_EQ(text(child<QObject>(firstRow, QStringLiteral("caption"))), "Below 0.0%");
    EXPECT_EQ(text(child<QObject>(firstRow, QStringLiteral("count"))), "2");
    EXPECT_EQ(child<QObject>(ten, QStringLiteral("quintileRows"))->property("count").toInt(), 5);
}

TEST_F(Panels, LongBucketCaptionStaysOnOneLine)
{
    // Filled in by hand and not computed from values, so the caption can be longer than ordinary
    // growth figures would make it.
    StatsTexts texts;
    texts.showsDetails = true;
    texts.buckets = {
        tessaly::ui::BucketRow{QStringLiteral("1.0"), QStringLiteral("123,456,789.0% to 987,654,321.0%"), 3}};
    QQuickItem *view = create(QStringLiteral("BucketsView"), {{"stats", QVariant::fromValue(texts)}});
    ASSERT_NE(view, nullptr);
    auto *caption = child(view, QStringLiteral("caption"));
    ASSERT_NE(caption, nullptr);
    // The three checks belong together: a caption could stay on one line by growing past its
    // column, or keep its width by letting the text run out of it.
    EXPECT_EQ(caption->property("lineCount").toInt(), 1);
    EXPECT_LE(caption->width(), 300);
    EXPECT_LE(caption->property("contentWidth").toReal(), caption->width() + 0.5) << "the text is drawn smaller to fit";
}
