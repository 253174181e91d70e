// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The pages beyond the list as a keyboard user and a screen reader meet them: the export dialog,
// the tables, the charts' hints and the dialogs' names, roles and states, read in-process through
// QAccessible from an offscreen window.

#include "stats/distributionstats.h"
#include "support/testsupport.h"
#include "ui/casecounttext.h"
#include "ui/controlaccessible.h"
#include "ui/exportfile.h"
#include "ui/numberformat.h"
#include "ui/openfiles.h"
#include "ui/statstexts.h"

#include <QAccessible>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

Q_IMPORT_QML_PLUGIN(TessalyPlugin)

using tessaly::test::waitFor;

namespace {

const bool englishLocale = [] {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    QQuickStyle::setStyle(QStringLiteral("Fusion"));
    return true;
}();

// Receives the URLs the app hands to the desktop to open.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl &url) { opened.append(url); }
};

class Pages : public ::testing::Test {
protected:
    void SetUp() override
    {
        // As the app does before it makes its window.
        tessaly::ui::installControlAccessibility();
        engine.addImportPath(QStringLiteral("qrc:/"));
        window.resize(900, 700);
        window.show();
        window.requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // Makes an item from QML text that imports the module, fills the window with it and waits
    // for its layout.
    QQuickItem *load(const QByteArray &qml)
    {
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport QtQuick.Controls\nimport Tessaly\n" + qml, QUrl());
        std::unique_ptr<QObject> object(component.create());
        if (!object) {
            ADD_FAILURE() << component.errorString().toStdString();
            return nullptr;
        }
        auto *item = qobject_cast<QQuickItem *>(object.release());
        item->setParent(&window);
        item->setParentItem(window.contentItem());
        item->setSize(window.size());
        settle();
        return item;
    }

    void settle()
    {
        QCoreApplication::processEvents();
        window.grabWindow();
    }

    // The first object named `name` below `parent`, through child items and child objects.
    static QObject *find(QObject *parent, const QString &name)
    {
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
    // `name` anywhere in the window, popups included.
    QQuickItem *named(const QString &name) { return qobject_cast<QQuickItem *>(find(window.contentItem(), name)); }

    void type(const QString &text)
    {
        for (const QChar c : text)
            QTest::keyClick(&window, c.toLatin1());
    }
    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { QTest::keyClick(&window, k, modifiers); }

    QQuickItem *focused() const { return window.activeFocusItem(); }
    static QString objectName(QQuickItem *item) { return item ? item->objectName() : QStringLiteral("(none)"); }

    QQmlEngine engine;
    QQuickWindow window;
};

// A button that opens the export dialog, which records the files it is asked to save and fails
// with `failWith` when that is set.
const QByteArray exportHost = R"(
Item {
    property alias dialog: exportDialog
    property var chosen: []
    property string failWith: ""
    Button {
        objectName: "starter"
        text: "Export"
        focus: true
        onClicked: exportDialog.open(suggested)
    }
    property url suggested
    CsvExportDialog {
        id: exportDialog
        onFileChosen: file => {
            chosen.push(file.toString())
            if (failWith !== "")
                exportDialog.showError(failWith)
        }
    }
}
)";

TEST(ExportPath, TypedNamesResolveAsTyped)
{
    struct Case {
        const char *name, *folder, *typed, *path;
    };
    const Case cases[] = {
        {"a plain name is taken in the folder shown", "/home/u/Documents", "rates.csv", "/home/u/Documents/rates.csv"},
        {"an absolute path is used as typed, not joined to the folder", "/home/u/Documents", "/tmp/x/out.csv",
         "/tmp/x/out.csv"},
        {"a relative path is relative to the folder shown", "/home/u/Documents", "sub/out.csv",
         "/home/u/Documents/sub/out.csv"},
        {"a name without a suffix gets .csv", "/d", "rates", "/d/rates.csv"},
        {"another suffix is kept", "/d", "rates.txt", "/d/rates.txt"},
        {"spaces around the name are dropped", "/d", "  rates.csv ", "/d/rates.csv"},
        {"nothing typed resolves to nothing", "/d", "   ", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(tessaly::ui::resolveExportPath(QString::fromUtf8(c.folder), QString::fromUtf8(c.typed)),
                  QString::fromUtf8(c.path))
            << c.name;
}

TEST(ExportPath, FailuresSayTheRealReason)
{
    QTemporaryDir folder;
    struct Case {
        const char *name;
        QString path;
        const char *reason;
    };
    const Case cases[] = {
        {"a folder that does not exist", folder.filePath(QStringLiteral("missing/out.csv")), "does not exist"},
        {"a folder in place of a file", folder.path(), "that is a folder"},
    };
    for (const Case &c : cases) {
        const QString error = tessaly::ui::saveTextFile(QUrl::fromLocalFile(c.path), "x");
        EXPECT_TRUE(error.contains(c.path)) << c.name << ": " << error.toStdString();
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.reason))) << c.name << ": " << error.toStdString();
        EXPECT_FALSE(error.contains(QStringLiteral("only files on this computer"))) << c.name;
    }
}

// What the open dialog's file field stands for: one name, or several in double quotes, each taken
// in the folder shown unless it is a full path.
TEST(OpenPath, TypedNamesResolveAsTyped)
{
    const QString home = QDir::homePath();
    struct Case {
        const char *name, *typed;
        QStringList paths;
    };
    const Case cases[] = {
        {"a plain name is taken in the folder shown", "areas.csv", {"/d/areas.csv"}},
        {"an absolute path is used as typed", "/tmp/x/areas.csv.gz", {"/tmp/x/areas.csv.gz"}},
        {"a relative path is relative to the folder", "../e/areas.csv", {"/e/areas.csv"}},
        {"~/ is the home folder", "~/Downloads/a.csv", {home + "/Downloads/a.csv"}},
        {"spaces in an unquoted name belong to it", "  my areas.csv ", {"/d/my areas.csv"}},
        {"several names each in quotes", "\"a.csv\" \"b c.csv\" \"/t/x.gz\"", {"/d/a.csv", "/d/b c.csv", "/t/x.gz"}},
        {"empty quotes are skipped", "\"\" \"a.csv\"", {"/d/a.csv"}},
        {"an unclosed quote runs to the end", "\"a.csv\" \"b.csv", {"/d/a.csv", "/d/b.csv"}},
        {"nothing typed", "   ", {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(tessaly::ui::resolveOpenPaths(QStringLiteral("/d"), QString::fromUtf8(c.typed)), c.paths) << c.name;
}

TEST(OpenPath, ProblemsSayWhatIsWrong)
{
    QTemporaryDir folder;
    QFile file(folder.filePath(QStringLiteral("areas.csv")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    struct Case {
        const char *name;
        QString path;
        const char *problem;
    };
    const Case cases[] = {
        {"a file that is there", file.fileName(), ""},
        {"a file that is not", folder.filePath(QStringLiteral("other.csv")), "There is no file"},
        {"a folder", folder.path(), "is a folder"},
    };
    for (const Case &c : cases) {
        const QString problem = tessaly::ui::openPathProblem(c.path);
        EXPECT_TRUE(problem.contains(QString::fromUtf8(c.problem))) << c.name << ": " << problem.toStdString();
        EXPECT_EQ(problem.isEmpty(), *c.problem == 0) << c.name;
    }
}

TEST(CaseCountText, GroupsTheDigitsAsTheLocaleDoes)
{
    struct Case {
        QLocale locale;
        long long value;
        const char *text;
    };
    const Case cases[] = {
        {QLocale(QLocale::English, QLocale::UnitedKingdom), 0, "0"},
        {QLocale(QLocale::English, QLocale::UnitedKingdom), 999, "999"},
        {QLocale(QLocale::English, QLocale::UnitedKingdom), 1234, "1,234"},
        {QLocale(QLocale::English, QLocale::UnitedKingdom), -12345, "-12,345"},
        {QLocale(QLocale::English, QLocale::UnitedKingdom), 2147483647, "2,147,483,647"},
        {QLocale(QLocale::German, QLocale::Germany), 1234567, "1.234.567"},
        // The C locale groups nothing of its own accord; the counts are grouped all the same.
        {QLocale::c(), 1234, "1,234"},
    };
    const QLocale before;
    for (const Case &c : cases) {
        QLocale::setDefault(c.locale);
        EXPECT_EQ(tessaly::ui::caseCountText(c.value), c.text) << c.locale.name().toStdString() << " " << c.value;
    }
    QLocale::setDefault(before);
}

TEST_F(Pages, ExportDialogWorksByKeyboardAlone)
{
    QTemporaryDir home;
    QTemporaryDir elsewhere;
    QQuickItem *host = load(exportHost);
    ASSERT_NE(host, nullptr);
    host->setProperty("suggested", QUrl::fromLocalFile(home.filePath(QStringLiteral("tessaly-areas.csv"))));
    auto *starter = named(QStringLiteral("starter"));
    starter->forceActiveFocus();
    key(Qt::Key_Space);

    // The file name field has the focus, its name (not the suffix) selected.
    ASSERT_TRUE(waitFor([&] { return objectName(focused()) == "exportFileName"; }))
        << objectName(focused()).toStdString();
    EXPECT_EQ(focused()->property("selectedText").toString(), "tessaly-areas");

    // An absolute path typed in and Enter: that very file is asked for.
    const QString typed = elsewhere.filePath(QStringLiteral("typed.csv"));
    key(Qt::Key_A, Qt::ControlModifier);
    type(typed);
    key(Qt::Key_Return);
    QStringList chosen = host->property("chosen").toStringList();
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(QUrl(chosen.front()).toLocalFile(), typed);

    // Saved: the dialog says where, offers the folder and gives the focus back when closed.
    QQuickItem *dialog = host->property("dialog").value<QQuickItem *>();
    EXPECT_TRUE(dialog->property("saved").toBool());
    ASSERT_TRUE(waitFor([&] { return objectName(focused()) == "exportClose"; })) << objectName(focused()).toStdString();
    EXPECT_TRUE(named(QStringLiteral("exportSaved"))->property("text").toString().contains(typed));
    key(Qt::Key_Escape);
    ASSERT_TRUE(waitFor([&] { return !dialog->property("opened").toBool(); }));
    EXPECT_TRUE(waitFor([&] { return focused() == starter; })) << objectName(focused()).toStdString();
}

TEST_F(Pages, ExportDialogKeepsAFailureInViewAndOpensTheSavedFolder)
{
    QTemporaryDir home;
    QQuickItem *host = load(exportHost);
    ASSERT_NE(host, nullptr);
    host->setProperty("suggested", QUrl::fromLocalFile(home.filePath(QStringLiteral("tessaly-x.csv"))));
    host->setProperty("failWith", QStringLiteral("Cannot save to \"somewhere\": the disk is full."));
    QQuickItem *dialog = host->property("dialog").value<QQuickItem *>();
    QMetaObject::invokeMethod(dialog, "open", Q_ARG(QUrl, host->property("suggested").toUrl()));
    ASSERT_TRUE(waitFor([&] { return objectName(focused()) == "exportFileName"; }));

    // A relative name: taken in the folder shown. The failure stays on the dialog, focus in the field.
    key(Qt::Key_A, Qt::ControlModifier);
    type(QStringLiteral("sub/named"));
    key(Qt::Key_Enter);
    QStringList chosen = host->property("chosen").toStringList();
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(QUrl(chosen.front()).toLocalFile(), home.filePath(QStringLiteral("sub/named.csv")));
    EXPECT_TRUE(dialog->property("opened").toBool());
    EXPECT_FALSE(dialog->property("saved").toBool());
    EXPECT_EQ(dialog->property("errorText").toString(), host->property("failWith").toString());
    EXPECT_EQ(objectName(focused()), "exportFileName");
    QAccessibleInterface *alert = QAccessible::queryAccessibleInterface(named(QStringLiteral("exportError")));
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->role(), QAccessible::AlertMessage);
    EXPECT_EQ(alert->text(QAccessible::Name), host->property("failWith").toString());

    // Nothing typed: said so, nothing asked for.
    key(Qt::Key_A, Qt::ControlModifier);
    key(Qt::Key_Delete);
    key(Qt::Key_Return);
    EXPECT_EQ(host->property("chosen").toStringList().size(), 1);
    EXPECT_FALSE(dialog->property("errorText").toString().isEmpty());

    // Then it works: "Open folder" hands the desktop the folder of the file.
    host->setProperty("failWith", QString());
    type(QStringLiteral("fine"));
    key(Qt::Key_Return);
    ASSERT_TRUE(dialog->property("saved").toBool());
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    auto *openFolder = named(QStringLiteral("exportOpenFolder"));
    ASSERT_NE(openFolder, nullptr);
    QMetaObject::invokeMethod(openFolder, "clicked");
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    ASSERT_EQ(catcher.opened.size(), 1);
    EXPECT_EQ(QDir(catcher.opened.front().toLocalFile()), QDir(home.path()));
    EXPECT_TRUE(waitFor([&] { return !dialog->property("opened").toBool(); }));
}

// A greyed-out control is heard as unavailable, and usable once enabled; a button that opens a
// panel is heard expanded or collapsed; a progress bar gives its value. (The events that tell a
// screen reader of these changes go out only to a running one: scripts/screenreader-walk hears
// them.)
TEST_F(Pages, ControlsReportDisabledExpandedAndProgress)
{
    QQuickItem *host = load(R"(
Item {
    Button { objectName: "button"; text: "Compare"; enabled: false }
    AgeSummaryButton { objectName: "opener"; y: 40; text: "10–14" }
    ProgressView { objectName: "progress"; y: 80; width: 300; numerator: 12; denominator: 315 }
    CheckBox { objectName: "check"; y: 120; text: "England"; enabled: false }
}
)");
    ASSERT_NE(host, nullptr);
    // A screen reader is running: the controls make their accessible objects.
    QAccessible::setActive(true);

    // Disabled controls: unavailable and out of reach; enabling one says so and lets it be reached.
    for (const char *name : {"button", "check"}) {
        SCOPED_TRACE(name);
        QQuickItem *control = named(QString::fromLatin1(name));
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(control);
        ASSERT_NE(iface, nullptr);
        EXPECT_TRUE(iface->state().disabled);
        EXPECT_FALSE(iface->state().focusable);
        control->setEnabled(true);
        EXPECT_FALSE(iface->state().disabled);
        EXPECT_TRUE(iface->state().focusable);
        // Everything else is still Qt Quick's own.
        EXPECT_EQ(iface, QAccessible::queryAccessibleInterface(control)) << "one interface per control";
        ASSERT_NE(iface->parent(), nullptr);
        EXPECT_GE(iface->parent()->indexOfChild(iface), 0);
    }
    QAccessibleInterface *check = QAccessible::queryAccessibleInterface(named(QStringLiteral("check")));
    EXPECT_EQ(check->role(), QAccessible::CheckBox);
    ASSERT_NE(check->actionInterface(), nullptr);
    check->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_TRUE(named(QStringLiteral("check"))->property("checked").toBool()) << "its actions still work";

    QQuickItem *opener = named(QStringLiteral("opener"));
    QAccessibleInterface *openerIface = QAccessible::queryAccessibleInterface(opener);
    EXPECT_EQ(openerIface->text(QAccessible::Name), QStringLiteral("Age bands: 10–14"));
    EXPECT_TRUE(openerIface->state().expandable);
    EXPECT_TRUE(openerIface->state().collapsed);
    EXPECT_FALSE(openerIface->state().expanded);
    opener->setProperty("expanded", true);
    EXPECT_TRUE(openerIface->state().expanded);
    EXPECT_FALSE(openerIface->state().collapsed);

    QQuickItem *bar = named(QStringLiteral("progressBar"));
    QAccessibleInterface *barIface = QAccessible::queryAccessibleInterface(bar);
    EXPECT_EQ(barIface->role(), QAccessible::ProgressBar);
    QAccessibleValueInterface *value = barIface->valueInterface();
    ASSERT_NE(value, nullptr) << "a progress bar without a value";
    EXPECT_EQ(value->currentValue().toDouble(), 12);
    EXPECT_EQ(value->minimumValue().toDouble(), 0);
    EXPECT_EQ(value->maximumValue().toDouble(), 315);
    named(QStringLiteral("progress"))->setProperty("numerator", 200);
    EXPECT_EQ(value->currentValue().toDouble(), 200);
    QAccessible::setActive(false);
}

// Qt Quick gives its controls and labels their own roles again when a screen reader starts (or
// as they are made while one runs): the roles the screens give them stay.
TEST_F(Pages, RolesStayWhenAScreenReaderStarts)
{
    QQuickItem *host = load(R"(
Item {
    HeaderButton { objectName: "header"; text: "Area" }
    AreaListToolBar { y: 40; width: 600; title: "2021-08-04" }
    CompareBar { y: 100; width: 600; note: "At most 5 areas can be checked" }
    TotalsBlock { objectName: "totals"; y: 140; width: 300; heading: "Total cases"; cases: "12"; share: "1.0%"
                  shareName: "share" }
    AreaDetailsView.ChartTab { objectName: "tab"; y: 220; text: "Cases and rate"; selected: true }
    GrowthStatsView { objectName: "page"; y: 260; width: 300; height: 200 }
}
)");
    ASSERT_NE(host, nullptr);
    // The refused check's note is the second label of that name: the first is the hint.
    QQuickItem *note = nullptr;
    for (QQuickItem *item : window.findChildren<QQuickItem *>(QStringLiteral("checkNote"))) {
        if (item->isVisible())
            note = item;
    }
    ASSERT_NE(note, nullptr);
    QQuickItem *totalsHeading = nullptr;
    for (QQuickItem *item : named(QStringLiteral("totals"))->findChildren<QQuickItem *>()) {
        if (item->property("text").toString() == "Total cases")
            totalsHeading = item;
    }
    ASSERT_NE(totalsHeading, nullptr);
    struct Case {
        QQuickItem *item;
        QAccessible::Role role;
    };
    const Case cases[] = {
        {named(QStringLiteral("header")), QAccessible::ColumnHeader},
        {named(QStringLiteral("title")), QAccessible::Heading},
        {note, QAccessible::AlertMessage},
        {totalsHeading, QAccessible::Heading},
        {named(QStringLiteral("tab")), QAccessible::PageTab},
        {named(QStringLiteral("page")), QAccessible::Pane},
    };
    QAccessible::setActive(true);
    settle();
    for (const Case &c : cases) {
        ASSERT_NE(c.item, nullptr);
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(c.item);
        ASSERT_NE(iface, nullptr);
        EXPECT_EQ(iface->role(), c.role) << iface->text(QAccessible::Name).toStdString();
    }
    QAccessible::setActive(false);
    // "%age" would be read "percent age": the caption is spoken in words.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(named(QStringLiteral("share")))->text(QAccessible::Name),
              QStringLiteral("Percentage of population, 1.0%"));
}

// A long table of generated rows, drawn by a list view under its AccessibleTable, as the details
// screen draws its dates.
const QByteArray longTable = R"(
Item {
    property alias table: access
    property alias view: list
    ListModel {
        id: rows
        Component.onCompleted: {
            for (let i = 0; i < 520; ++i)
                append({ date: "day " + i, cases: String(i * 3) })
        }
    }
    Button {
        objectName: "before"
        text: "Before"
    }
    ListView {
        id: list
        y: 40
        width: parent.width
        height: 300
        clip: true
        model: rows
        delegate: Row {
            required property int index
            required property string date
            required property string cases
            height: 30
            Label { text: parent.date; width: 100 }
            Label { text: parent.cases; width: 100 }
        }
    }
    AccessibleTable {
        id: access
        objectName: "table"
        anchors.fill: list
        model: rows
        view: list
        title: "Daily cases"
        columns: ["Date", "Day"]
        roles: ["date", "cases"]
        pageRows: 9
        Accessible.role: Accessible.Table
        Accessible.name: title
        onCurrentRowChanged: list.positionViewAtIndex(currentRow, ListView.Contain)
    }
}
)";

TEST_F(Pages, ATableReadsAsATableWithEveryRow)
{
    QQuickItem *host = load(longTable);
    ASSERT_NE(host, nullptr);
    auto *tableItem = named(QStringLiteral("table"));
    QAccessibleInterface *table = QAccessible::queryAccessibleInterface(tableItem);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->role(), QAccessible::Table);
    EXPECT_EQ(table->text(QAccessible::Name), "Daily cases");
    QAccessibleTableInterface *grid = table->tableInterface();
    ASSERT_NE(grid, nullptr) << "the table interface";
    EXPECT_EQ(grid->rowCount(), 520) << "every row, not only those in view";
    EXPECT_EQ(grid->columnCount(), 2);

    // The table is a child of the window's tree, and its cells are its children: the header
    // row first, then row by row, each left to right.
    QAccessibleInterface *parent = table->parent();
    ASSERT_NE(parent, nullptr);
    EXPECT_GE(parent->indexOfChild(table), 0);
    EXPECT_EQ(table->childCount(), 521 * 2);
    struct Case {
        int child;
        QAccessible::Role role;
        const char *text;
        int row, column;
    };
    const Case cases[] = {
        {0, QAccessible::ColumnHeader, "Date", -1, 0}, {1, QAccessible::ColumnHeader, "Day", -1, 1},
        {2, QAccessible::Cell, "day 0", 0, 0},         {3, QAccessible::Cell, "0", 0, 1},
        {4, QAccessible::Cell, "day 1", 1, 0},         {1041, QAccessible::Cell, "1557", 519, 1},
    };
    for (const Case &c : cases) {
        QAccessibleInterface *child = table->child(c.child);
        ASSERT_NE(child, nullptr) << c.child;
        EXPECT_EQ(child->role(), c.role) << c.child;
        EXPECT_EQ(child->text(QAccessible::Name), c.text) << c.child;
        EXPECT_EQ(child->parent(), table) << c.child;
        EXPECT_EQ(table->indexOfChild(child), c.child);
        QAccessibleTableCellInterface *cell = child->tableCellInterface();
        ASSERT_NE(cell, nullptr) << c.child;
        EXPECT_EQ(cell->rowIndex(), c.row) << c.child;
        EXPECT_EQ(cell->columnIndex(), c.column) << c.child;
        if (c.row >= 0) {
            EXPECT_EQ(grid->cellAt(c.row, c.column), child) << c.child;
            const auto headers = cell->columnHeaderCells();
            ASSERT_EQ(headers.size(), 1);
            EXPECT_EQ(headers.front()->text(QAccessible::Name), c.column == 0 ? "Date" : "Day");
        }
    }
    // A row in view has a place on the screen; one far below has none.
    EXPECT_FALSE(grid->cellAt(0, 1)->rect().isEmpty());
    EXPECT_TRUE(grid->cellAt(519, 0)->state().invisible);
}

TEST_F(Pages, ATableIsReachedByTabAndWalkedByKeys)
{
    QQuickItem *host = load(longTable);
    ASSERT_NE(host, nullptr);
    auto *tableItem = named(QStringLiteral("table"));
    QAccessibleInterface *table = QAccessible::queryAccessibleInterface(tableItem);
    named(QStringLiteral("before"))->forceActiveFocus();
    key(Qt::Key_Tab);
    ASSERT_TRUE(tableItem->hasActiveFocus()) << objectName(focused()).toStdString();
    EXPECT_TRUE(table->state().focused);

    struct Step {
        Qt::Key key;
        int row, column;
    };
    // Focus comes in on the first row; the keys walk it; the ends hold.
    const Step steps[] = {
        {Qt::Key_Up, 0, 0},        {Qt::Key_Down, 1, 0},  {Qt::Key_Right, 1, 1},  {Qt::Key_Right, 1, 1},
        {Qt::Key_PageDown, 10, 1}, {Qt::Key_End, 519, 1}, {Qt::Key_Down, 519, 1}, {Qt::Key_PageUp, 510, 1},
        {Qt::Key_Left, 510, 0},    {Qt::Key_Home, 0, 0},
    };
    EXPECT_EQ(tableItem->property("currentRow").toInt(), 0);
    for (const Step &step : steps) {
        key(step.key);
        EXPECT_EQ(tableItem->property("currentRow").toInt(), step.row) << step.key;
        EXPECT_EQ(tableItem->property("currentColumn").toInt(), step.column) << step.key;
        QAccessibleInterface *current = table->focusChild();
        ASSERT_NE(current, nullptr) << step.key;
        EXPECT_TRUE(current->state().focused) << step.key;
        EXPECT_EQ(current->tableCellInterface()->rowIndex(), step.row) << step.key;
        EXPECT_EQ(current->tableCellInterface()->columnIndex(), step.column) << step.key;
        // The view keeps the current row in sight.
        settle();
        EXPECT_FALSE(current->rect().isEmpty()) << "row " << step.row << " is scrolled into view";
    }
    // Tab leaves the table, as it does any other control.
    key(Qt::Key_Tab);
    EXPECT_FALSE(tableItem->hasActiveFocus());
}

// The statistics page of `values`, as the list screen opens it.
QVariantMap growthPage(const std::vector<double> &values)
{
    const std::vector<double> bounds = {0.0, 0.2, 0.5, 1.0, 1.5, 2.0, 3.0};
    const auto stats = tessaly::stats::DistributionStats::compute(values, bounds);
    return {{"heading", QStringLiteral("10–14 - All areas")},
            {"stats", QVariant::fromValue(tessaly::ui::StatsTexts::make(stats, tessaly::ui::percentFormat()))}};
}

TEST_F(Pages, AQuintileOfNoWidthStaysInSight)
{
    // A third of the areas share the lowest growth: the first fifth spans nothing on the axis.
    std::vector<double> values(12, -0.2);
    for (int i = 0; i < 24; ++i)
        values.push_back(0.05 * i);
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/Tessaly/GrowthStatsView.qml")));
    std::unique_ptr<QObject> object(component.createWithInitialProperties(growthPage(values)));
    ASSERT_NE(object, nullptr) << component.errorString().toStdString();
    auto *page = qobject_cast<QQuickItem *>(object.get());
    page->setParentItem(window.contentItem());
    page->setSize(window.size());
    settle();
    QList<QQuickItem *> bands;
    std::function<void(QQuickItem *)> collect = [&](QQuickItem *from) {
        for (QQuickItem *child : from->childItems()) {
            if (child->objectName() == "quintileBand")
                bands.append(child);
            collect(child);
        }
    };
    collect(page);
    ASSERT_EQ(bands.size(), 5);
    QQuickItem *first = bands.front();
    EXPECT_GE(first->width(), 4) << "the band is too narrow to see";
    // Drawn over every band it overlaps, so none hides it.
    for (QQuickItem *other : bands.mid(1)) {
        const bool overlaps = other->x() < first->x() + first->width() && first->x() < other->x() + other->width();
        if (overlaps) {
            EXPECT_GT(first->z(), other->z()) << "hidden under the band at " << other->x();
        }
    }
}

TEST_F(Pages, TheStatisticsPageReadsOutAndScrollsByKeyboard)
{
    std::vector<double> values;
    for (int i = 0; i < 60; ++i)
        values.push_back(0.1 * i - 1);
    values.push_back(std::numeric_limits<double>::infinity());
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/Tessaly/GrowthStatsView.qml")));
    std::unique_ptr<QObject> object(component.createWithInitialProperties(growthPage(values)));
    ASSERT_NE(object, nullptr) << component.errorString().toStdString();
    auto *page = qobject_cast<QQuickItem *>(object.get());
    page->setParentItem(window.contentItem());
    window.resize(800, 500);
    page->setSize(window.size());
    settle();

    // Each quintile row is read as one, the last one explaining its infinite growth.
    QObject *rows = find(page, QStringLiteral("quintileRows"));
    ASSERT_NE(rows, nullptr);
    QQuickItem *top = nullptr;
    QMetaObject::invokeMethod(rows, "itemAt", Q_RETURN_ARG(QQuickItem *, top), Q_ARG(int, 4));
    ASSERT_NE(top, nullptr);
    QAccessibleInterface *row = QAccessible::queryAccessibleInterface(top);
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->text(QAccessible::Name).startsWith("5th, ")) << row->text(QAccessible::Name).toStdString();
    EXPECT_TRUE(row->text(QAccessible::Name).contains(QStringLiteral("∞")));
    EXPECT_TRUE(row->text(QAccessible::Description).contains("no cases")) << "∞% is explained";
    EXPECT_EQ(row->childCount(), 0) << "the row's texts are not read a second time";

    // The buckets and quintiles scroll by keyboard once Tab reaches them.
    auto *details = qobject_cast<QQuickItem *>(find(page, QStringLiteral("details")));
    ASSERT_NE(details, nullptr);
    auto *flick = details->property("contentItem").value<QQuickItem *>();
    ASSERT_NE(flick, nullptr);
    ASSERT_GT(flick->property("contentHeight").toReal(), flick->height()) << "nothing to scroll at 800x500";
    page->forceActiveFocus();
    for (int tab = 0; tab < 5 && !details->hasActiveFocus(); ++tab)
        key(Qt::Key_Tab);
    ASSERT_TRUE(details->hasActiveFocus()) << "Tab does not reach the figures";
    QAccessibleInterface *pane = QAccessible::queryAccessibleInterface(details);
    ASSERT_NE(pane, nullptr);
    EXPECT_FALSE(pane->text(QAccessible::Name).isEmpty());
    key(Qt::Key_Down);
    EXPECT_GT(flick->property("contentY").toReal(), 0);
    key(Qt::Key_End);
    EXPECT_NEAR(flick->property("contentY").toReal(), flick->property("contentHeight").toReal() - flick->height(), 1);
    key(Qt::Key_Home);
    EXPECT_EQ(flick->property("contentY").toReal(), 0);
}

} // namespace

#include "pagesaccess_test.moc"
