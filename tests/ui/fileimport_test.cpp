// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The window's ways to data other than the download: a first start whose download fails, case files
// imported from the file dialog or dropped on the window, population files, and the Preferences
// dialog with its address check and service test. The whole application offscreen, over a store
// of its own that starts empty, with the case service at an address where nothing listens.

#include "app/tessalyapp.h"
#include "import/dataupdater.h"
#include "import/errors.h"
#include "import/fileimport.h"
#include "stats/searchusecase.h"
#include "store/connection.h"
#include "store/container.h"
#include "support/appfixture.h"
#include "support/testsupport.h"
#include "tools/sampleservice/sampleservice.h"
#include "ui/appservices.h"
#include "ui/arealistcontroller.h"
#include "ui/casefileimport.h"
#include "ui/preferencescontroller.h"

#include <QAccessible>
#include <QFile>
#include <QGuiApplication>
#include <QLocale>
#include <QMimeData>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using tessaly::test::waitFor;
namespace stats = tessaly::stats;
using tessaly::ui::AreaListController;
using tessaly::ui::CaseFileImport;
using tessaly::ui::PreferencesController;

namespace {

// Runs during static initialisation, before any test, and is kept for its side effect alone. The
// expected texts below group digits with commas, such as "2,000 rows", and one is built with
// QLocale(), so the default locale must not come from the machine the tests run on.
const bool englishLocale = [] {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    return true;
}();

// Nothing listens on port 1 of the loopback address: connections are refused at once.
const QString deadEndpoint = QStringLiteral("http://127.0.0.1:1");

// One application, window and store serve the whole suite, so what a test leaves behind is what
// the next one meets. The store is filled by the first test's import, and later tests rely on
// there being areas in the list. Tests act through window events or QML methods, then wait for a
// state with waitFor, because imports, updates and dialog transitions end later than the call that
// starts them. A test that changes the service address or the population puts it back at its end.
class FileImportScreens : public ::testing::Test {
protected:
    // Called once before the first test. Each step needs the one before: the start yields the
    // pointers, the list yields the importer, and no test may begin until the population is loaded
    // and the first update is over.
    static void SetUpTestSuite()
    {
        using tessaly::test::AppFixture;
        files = new QTemporaryDir;
        AppFixture::Options options;
        options.service.world.firstDate = "2021-06-20";
        // The preferences test expects an answer of "2,000 rows" for one page, so this number and
        // that text belong together. It also sets how many rows pages() yields for each page.
        options.service.pageSize = 2000;
        // The case service is out of reach: the first update fails.
        options.endpoint = deadEndpoint;
        ASSERT_TRUE(AppFixture::start(options));
        // parts() gives the five pointers in exactly this order. The importer is not among them
        // and is read from the list's property afterwards.
        std::tie(service, app, window, list, controller) = AppFixture::parts();
        fileImport = list->property("fileImport").value<CaseFileImport *>();
        ASSERT_NE(fileImport, nullptr);
        ASSERT_TRUE(AppFixture::waitForPopulation());
        // Both conditions are needed: a status that is not loading could also be one whose update
        // has not begun, and the first test needs a failure that is already settled.
        ASSERT_TRUE(waitFor(
            [] { return !controller->updateStatus()->isLoading() && controller->updateStatus()->failed(); }, 60000))
            << "the first update did not fail";
    }

    static void TearDownTestSuite()
    {
        // The application stops before the folder goes: deleting the QTemporaryDir removes its
        // files from the disk, and an import could still be reading one of them.
        tessaly::test::AppFixture::stop();
        delete files;
        files = nullptr;
    }

    // Leaves the shared application idle for the next test, even when a failed assertion ended
    // this one halfway. The waits come first because an import that ends after the dismissal would
    // put up its message again.
    void TearDown() override
    {
        EXPECT_TRUE(waitFor([] { return !fileImport->running() && !fileImport->populationBusy(); }, 120000));
        EXPECT_TRUE(waitFor([] { return !controller->updateStatus()->isLoading(); }, 60000));
        // A test that returned early may have left the dialog open, where it would take the next
        // test's keys and clicks.
        if (QObject *dialog = preferencesDialog(); dialog && dialog->property("visible").toBool())
            QMetaObject::invokeMethod(dialog, "close");
        fileImport->dismissMessage();
    }

    // The first item named `name` in the item tree below `from` that is visible.
    static QQuickItem *item(QQuickItem *from, const QString &name)
    {
        if (!from)
            return nullptr;
        // Depth first, parents before children. A hidden item of the right name does not end the
        // search, so a visible one of the same name further on is still found. isVisible() also
        // takes the ancestors into account, so an item inside a hidden parent does not count.
        for (QQuickItem *child : from->childItems()) {
            if (child->objectName() == name && child->isVisible())
                return child;
            if (QQuickItem *found = item(child, name))
                return found;
        }
        return nullptr;
    }
    // Searches anew at each call and gives null both for an item that does not exist and for one
    // that is hidden. The tests use that null to state that something is not on screen. Controls
    // inside an open dialog are found this way too.
    static QQuickItem *shown(const QString &name) { return item(window->contentItem(), name); }

    static void click(QQuickItem *target) { tessaly::test::clickItem(window, target); }

    // Types `text` into the item with the focus, key by key.
    static void typeText(const std::string &text)
    {
        // The keys go to the window, which passes them to whichever item has the focus, so a
        // caller must make sure of the focus first.
        for (char c : text)
            QTest::keyClick(window, c);
    }

    static QObject *preferencesDialog() { return list->findChild<QObject *>(QStringLiteral("preferencesDialog")); }
    // The controller of the dialog on screen, or null without a dialog. Two tests below make a
    // PreferencesController of their own instead, which shares the services but not the dialog's
    // typed text.
    static PreferencesController *preferences()
    {
        QObject *dialog = preferencesDialog();
        return dialog ? dialog->property("controller").value<PreferencesController *>() : nullptr;
    }

    // Writes `text` to a file of that name in the test's folder and returns its URL.
    static QUrl writeFile(const QString &name, const std::string &text)
    {
        const QString path = files->filePath(name);
        QFile file(path);
        // Truncate makes a second write under the same name replace the first. The file is closed,
        // and so flushed, when `file` goes out of scope at the return, before a caller can hand
        // the URL to an import.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.data(), qint64(text.size()));
        return QUrl::fromLocalFile(path);
    }

    // The sample service's pages `first` to `last` in one file, under one header.
    static std::string pages(int first, int last)
    {
        std::string text;
        for (int page = first; page <= last; ++page) {
            std::string body = service->pageBody("", page);
            // Drops the header line with its newline from the second page on: pages(7, 9) keeps
            // the header of page 7 and removes those of 8 and 9. Left in, a header would stand
            // among the rows as a bad line.
            if (page != first)
                body.erase(0, body.find('\n') + 1);
            text += body;
        }
        return text;
    }

    static std::size_t dataLines(const std::string &text)
    {
        std::size_t lines = 0;
        for (char c : text)
            lines += c == '\n';
        // One newline belongs to the header, and a last line without a newline still counts.
        // "h\na\nb\n" has 3 newlines and gives 3 - 1 + 0 = 2; "h\na\nb" has 2 and gives 2 - 1 + 1
        // = 2. The text must have at least its header line, as the count is unsigned.
        return lines - 1 + (text.empty() || text.back() == '\n' ? 0 : 1);
    }

    // What the dialog's accepted handler does with the files chosen.
    static bool chooseInDialog(const QList<QUrl> &urls)
    {
        // Skips the visible dialog and calls the QML function directly. QML functions take and
        // return QVariant, hence the wrapped arguments.
        QObject *dialogs = list->findChild<QObject *>(QStringLiteral("fileImportDialogs"));
        EXPECT_NE(dialogs, nullptr);
        QVariant ok;
        QMetaObject::invokeMethod(dialogs, "caseDataChosen", Q_RETURN_ARG(QVariant, ok),
                                  Q_ARG(QVariant, QVariant::fromValue(urls)));
        // An empty QVariant reads as false, so a call that could not be made looks like a refused
        // choice and fails the caller's assertion.
        return ok.toBool();
    }

    // Drags `urls` onto the middle of the window and drops them there; returns whether the window
    // took the drag.
    static bool drop(const QList<QUrl> &urls)
    {
        // sendEvent delivers each event before it returns, so the mime data can live on the stack
        // for the whole drag.
        QMimeData mime;
        mime.setUrls(urls);
        const QPoint at(window->width() / 2, window->height() / 2);
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, {});
        QCoreApplication::sendEvent(window, &enter);
        QDragMoveEvent move(at, Qt::CopyAction, &mime, Qt::LeftButton, {});
        QCoreApplication::sendEvent(window, &move);
        // The answer to the move event decides, as it does in a real drag. A refused drag must end
        // with a leave event, or the window would still believe that something hovers over it when
        // the next test drags.
        if (!move.isAccepted()) {
            QDragLeaveEvent leave;
            QCoreApplication::sendEvent(window, &leave);
            return false;
        }
        // True is returned whether or not this last event is accepted, so callers look at
        // fileImport->running() to learn that an import began.
        QDropEvent dropped(at, Qt::CopyAction, &mime, Qt::LeftButton, {});
        QCoreApplication::sendEvent(window, &dropped);
        return true;
    }

    static QString importMessage()
    {
        // Empty when no banner is visible, so a test that compares the text also checks that the
        // banner is on screen.
        QQuickItem *text = shown(QStringLiteral("importMessageText"));
        return text ? text->property("text").toString() : QString();
    }

    // Static because googletest makes a new fixture object for each test while these must outlast
    // them all. It also lets the waiting lambdas use them without a capture. Only `files` is
    // deleted by this class.
    static inline tessaly::sampleservice::SampleService *service = nullptr;
    static inline QTemporaryDir *files = nullptr;
    static inline tessaly::TessalyApp *app = nullptr;
    static inline QQuickWindow *window = nullptr;
    static inline QQuickItem *list = nullptr;
    static inline AreaListController *controller = nullptr;
    static inline CaseFileImport *fileImport = nullptr;
};

} // namespace

// Runs first: the store is empty until it imports a file.
TEST_F(FileImportScreens, AFirstStartWithoutDataLeadsToImportAndAddress)
{
    // The failed first download leaves an empty list that says why and offers the ways on.
    ASSERT_TRUE(waitFor([] { return controller->updateStatus()->firstStartFailed(); }));
    EXPECT_TRUE(controller->updateStatus()->emptyListText().contains("retired at the end of 2023"))
        << controller->updateStatus()->emptyListText().toStdString();
    ASSERT_NE(shown(QStringLiteral("firstStartActions")), nullptr);
    // Object name and label of each button. The labels end in the single character "…", not in
    // three dots.
    const std::vector<std::pair<QString, QString>> buttons = {
        {"firstStartImportButton", "Import case data…"},
        {"firstStartAddressButton", "Change the service address…"},
        {"firstStartRetryButton", "Retry"},
    };
    for (const auto &[name, text] : buttons) {
        QQuickItem *button = shown(name);
        ASSERT_NE(button, nullptr) << name.toStdString();
        EXPECT_EQ(button->property("text").toString(), text);
        EXPECT_TRUE(button->isEnabled()) << name.toStdString();
    }
    // The banner above still says what failed, without a second Retry.
    EXPECT_NE(shown(QStringLiteral("updateMessage")), nullptr);
    EXPECT_EQ(shown(QStringLiteral("updateMessageButton")), nullptr);

    // Retry tries the download again, which fails again the same way.
    std::optional<bool> succeeded;
    // Connected before the click, as a refused connection can end the update quickly. The optional
    // tells "not finished yet" from "finished with false". The connection must be single-shot: the
    // lambda refers to a local variable, and a later update would otherwise write to it after this
    // test has returned.
    QObject::connect(
        controller->updateStatus(), &tessaly::ui::UpdateStatus::finished, list,
        [&succeeded](bool ok) { succeeded = ok; }, Qt::SingleShotConnection);
    click(shown(QStringLiteral("firstStartRetryButton")));
    ASSERT_TRUE(waitFor([&] { return succeeded.has_value(); }, 60000));
    EXPECT_FALSE(*succeeded);
    EXPECT_TRUE(waitFor([] { return controller->updateStatus()->firstStartFailed(); }));

    // "Change the service address…" opens the Preferences, focus in the address field.
    click(shown(QStringLiteral("firstStartAddressButton")));
    // `opened` becomes true only when the dialog has finished its opening transition; before that
    // its fields may not have the focus yet. For closing, the tests of this dialog wait on
    // `visible`, which stays true until the closing transition is over.
    ASSERT_TRUE(waitFor([] { return preferencesDialog()->property("opened").toBool(); }));
    QQuickItem *field = shown(QStringLiteral("addressField"));
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(waitFor([field] { return field->hasActiveFocus(); }));
    EXPECT_EQ(field->property("text").toString(), deadEndpoint);
    // Escape cancels: nothing is saved.
    typeText("x");
    QTest::keyClick(window, Qt::Key_Escape);
    ASSERT_TRUE(waitFor([] { return !preferencesDialog()->property("visible").toBool(); }));
    // The typed "x" reached the field alone: the updater, which the next download asks for its
    // address, still has the old one.
    EXPECT_EQ(QString::fromStdString(app->services().updater().caseDataEndpoint()), deadEndpoint);

    // The file dialog's choice: the list fills from the file and the ways on go.
    const std::string text = pages(1, 1);
    const QUrl url = writeFile(QStringLiteral("areas-page-1.csv"), text);
    ASSERT_TRUE(chooseInDialog({url}));
    // Must come straight after the choice: once the import is over, the button is enabled again,
    // as the check further down expects.
    EXPECT_FALSE(shown(QStringLiteral("updateButton"))->isEnabled()) << "no update during a file import";
    ASSERT_TRUE(waitFor([] { return !fileImport->running(); }, 120000));
    EXPECT_FALSE(fileImport->failed());
    // The number is counted from the text that was written and formatted with the same default
    // locale, so the check holds for whatever size the sample page has.
    EXPECT_EQ(
        importMessage(),
        QStringLiteral("Imported %1 rows from areas-page-1.csv.").arg(QLocale().toString(qulonglong(dataLines(text)))));
    // The end of the import and the filling of the list are separate steps, so the rows and the
    // title need a wait of their own.
    EXPECT_TRUE(waitFor([] { return controller->areas()->rowCount() > 0 && !controller->title().isEmpty(); }));
    EXPECT_FALSE(controller->updateStatus()->firstStartFailed());
    EXPECT_EQ(controller->updateStatus()->emptyListText(), "");
    EXPECT_EQ(shown(QStringLiteral("firstStartActions")), nullptr);
    EXPECT_TRUE(shown(QStringLiteral("updateButton"))->isEnabled());

    // With data stored, a failed update keeps its banner with Retry, and offers nothing more.
    succeeded.reset();
    QObject::connect(
        controller->updateStatus(), &tessaly::ui::UpdateStatus::finished, list,
        [&succeeded](bool ok) { succeeded = ok; }, Qt::SingleShotConnection);
    controller->updateStatus()->startUpdate();
    ASSERT_TRUE(waitFor([&] { return succeeded.has_value(); }, 60000));
    // The same refused connection as before, but now areas are stored: what makes a failure a
    // failed first start is the empty store, not the kind of error.
    EXPECT_FALSE(controller->updateStatus()->firstStartFailed());
    EXPECT_NE(shown(QStringLiteral("updateMessageButton")), nullptr);
    EXPECT_EQ(shown(QStringLiteral("firstStartActions")), nullptr);
}

TEST_F(FileImportScreens, DroppedFilesShowTheirProgressAndEscapeCancels)
{
    // Only local files are taken.
    EXPECT_FALSE(drop({QUrl(QStringLiteral("https://example.org/areas.csv"))}));
    EXPECT_FALSE(fileImport->running());

    // Two files of several pages each. Another writer holds the store meanwhile, so the import
    // waits for its turn on the first file.
    const QUrl first = writeFile(QStringLiteral("areas-big-1.csv"), pages(1, 6));
    const QUrl second = writeFile(QStringLiteral("areas-big-2.csv"), pages(7, 9));
    // A second connection to the same store. BEGIN IMMEDIATE takes the write lock at once instead
    // of at the first write, so the import cannot write until the ROLLBACK. This holds the
    // progress display still for the checks below, however fast the machine is.
    auto writer =
        std::make_unique<tessaly::store::Connection>(tessaly::store::Container::defaultLocation(), false, false);
    writer->exec("BEGIN IMMEDIATE");
    ASSERT_TRUE(drop({first, second}));
    ASSERT_TRUE(fileImport->running());
    QQuickItem *fileText = nullptr;
    // The pointer found in the last round is kept for the checks that follow. Looking for the
    // file's name inside the text keeps the wait from ending on a text that is not filled in yet.
    ASSERT_TRUE(waitFor([&] {
        fileText = shown(QStringLiteral("importFileText"));
        return fileText && fileText->property("text").toString().contains("areas-big-1.csv");
    }));
    // The count in brackets appears because two files were dropped. The second half of this test
    // drops one file and expects the name alone.
    EXPECT_EQ(fileText->property("text").toString(), "Importing areas-big-1.csv (file 1 of 2)");
    QQuickItem *bytes = shown(QStringLiteral("importBytesText"));
    ASSERT_NE(bytes, nullptr);
    // Only the end of the text is compared, since how many bytes have been read by now depends on
    // timing. The total is the size of the current file, not the sum of both.
    EXPECT_TRUE(bytes->property("text").toString().endsWith(
        " of " + tessaly::ui::byteSizeText(QFileInfo(first.toLocalFile()).size())))
        << bytes->property("text").toString().toStdString();
    EXPECT_NE(shown(QStringLiteral("cancelImportButton")), nullptr);
    // Screen readers read the bar as a progress bar with its value, bytes read of the file's
    // size, in its name and description: Qt 6.4 gives a progress bar no value interface.
    QAccessibleInterface *bar = QAccessible::queryAccessibleInterface(shown(QStringLiteral("importProgressBar")));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->role(), QAccessible::ProgressBar);
    // Read once, so that the name and the description are compared with the same number.
    const QString bytesText = bytes->property("text").toString();
    EXPECT_EQ(bar->text(QAccessible::Name), "Import progress, areas-big-1.csv (file 1 of 2), " + bytesText);
    EXPECT_EQ(bar->text(QAccessible::Description), bytesText);
    // Depends on the Qt in use, so a missing value interface is no failure. When there is one, it
    // must agree with the importer's own count and the file's size.
    if (QAccessibleValueInterface *value = bar->valueInterface()) {
        EXPECT_EQ(value->currentValue().toDouble(), fileImport->bytesRead());
        EXPECT_EQ(value->maximumValue().toDouble(), QFileInfo(first.toLocalFile()).size());
    }
    EXPECT_EQ(shown(QStringLiteral("progressView")), nullptr) << "the update's bar stays hidden";
    EXPECT_FALSE(shown(QStringLiteral("updateButton"))->isEnabled());
    // Neither a second import nor an update starts meanwhile.
    EXPECT_FALSE(fileImport->importFiles({first}));
    controller->updateStatus()->startUpdate();
    EXPECT_FALSE(controller->updateStatus()->isLoading());

    writer->exec("ROLLBACK");
    writer.reset();
    // Follows the release of the lock with no wait between: given time, the import could finish
    // all nine pages, and there would be nothing left to cancel.
    QTest::keyClick(window, Qt::Key_Escape);
    ASSERT_TRUE(waitFor([] { return !fileImport->running(); }, 60000));
    // A cancelled import is not a failed one; failed() is kept for errors.
    EXPECT_FALSE(fileImport->failed());
    EXPECT_EQ(importMessage(), "Import cancelled. The case data imported before it was cancelled is kept.");
    EXPECT_EQ(shown(QStringLiteral("fileImportProgress")), nullptr);
    EXPECT_TRUE(shown(QStringLiteral("updateButton"))->isEnabled());
    EXPECT_TRUE(waitFor([] { return controller->areas()->rowCount() > 0; }));

    // The Cancel button does the same as Escape.
    writer = std::make_unique<tessaly::store::Connection>(tessaly::store::Container::defaultLocation(), false, false);
    writer->exec("BEGIN IMMEDIATE");
    ASSERT_TRUE(drop({first}));
    // Waits until the import shows itself, as the Cancel button can only be clicked once it is on
    // screen.
    ASSERT_TRUE(waitFor([] {
        QQuickItem *text = shown(QStringLiteral("importFileText"));
        return text && text->property("text").toString() == "Importing areas-big-1.csv";
    }));
    writer->exec("ROLLBACK");
    writer.reset();
    click(shown(QStringLiteral("cancelImportButton")));
    ASSERT_TRUE(waitFor([] { return !fileImport->running(); }, 60000));
    EXPECT_TRUE(importMessage().startsWith("Import cancelled."));
}

TEST_F(FileImportScreens, AFileThatIsNotCaseDataOrHasABadLineShowsTheFailure)
{
    std::string good = pages(1, 1);
    const std::string header = good.substr(0, good.find('\n') + 1);
    // From the end of the header to the next newline, newline included. With a header of 4
    // characters and the next newline at index 7, the length is 7 + 1 - 4 = 4.
    const std::string firstRow = good.substr(header.size(), good.find('\n', header.size()) + 1 - header.size());
    // Swaps the first field for a date with month 13 and day 40 and keeps the rest from the first
    // comma on, so the date is the one thing wrong with the row. This relies on the date being the
    // first column.
    const std::string badRow = "2021-13-40" + firstRow.substr(firstRow.find(','));
    struct Case {
        const char *name;
        std::string text;
        const char *says; // what the banner starts with
    };
    const std::vector<Case> cases = {
        {"bad-line.csv", header + firstRow + firstRow + badRow, "Import stopped: bad-line.csv, line 4"},
        {"page.html", "<!DOCTYPE html>\n<html><body>Not found</body></html>\n", "Import stopped: page.html"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(chooseInDialog({writeFile(QString::fromLatin1(c.name), c.text)}));
        ASSERT_TRUE(waitFor([] { return !fileImport->running(); }, 60000));
        EXPECT_TRUE(fileImport->failed());
        EXPECT_TRUE(importMessage().startsWith(QString::fromLatin1(c.says))) << importMessage().toStdString();
        QQuickItem *banner = shown(QStringLiteral("importMessage"));
        ASSERT_NE(banner, nullptr);
        // In the colour of failures, which the update's failures use too.
        EXPECT_EQ(banner->property("border").value<QObject *>()->property("color").value<QColor>(),
                  list->findChild<QObject *>(QStringLiteral("updateMessage")) ? banner->property("tone").value<QColor>()
                                                                              : QColor());
        click(shown(QStringLiteral("importMessageClose")));
        // No wait here: the click is handled before it returns, and the banner must be gone by
        // then. The next round needs that too, so that it reads its own message.
        EXPECT_EQ(shown(QStringLiteral("importMessage")), nullptr);
    }
}

TEST_F(FileImportScreens, TheMenuAndCtrlOOpenTheFileDialogOnlyWhileNothingRuns)
{
    // Looked up with findChild because a QML dialog is not itself an item: shown() walks the item
    // tree and would not meet it.
    QObject *caseDialog = list->findChild<QObject *>(QStringLiteral("caseDataDialog"));
    ASSERT_NE(caseDialog, nullptr);
    const auto dialogShown = [caseDialog] { return caseDialog->property("opened").toBool(); };

    // The menu holds the four entries, each enabled while nothing runs.
    click(shown(QStringLiteral("mainMenuButton")));
    QObject *menu = list->findChild<QObject *>(QStringLiteral("mainMenu"));
    ASSERT_NE(menu, nullptr) << "the menu is made when its button opens it";
    ASSERT_TRUE(waitFor([menu] { return menu->property("opened").toBool(); }));
    for (const char *name : {"importCaseDataItem", "loadPopulationItem", "bundledPopulationItem", "preferencesItem"}) {
        auto *entry = list->findChild<QQuickItem *>(QString::fromLatin1(name));
        ASSERT_NE(entry, nullptr) << name;
        EXPECT_TRUE(entry->isEnabled()) << name;
    }
    click(list->findChild<QQuickItem *>(QStringLiteral("importCaseDataItem")));
    ASSERT_TRUE(waitFor(dialogShown));
    // Closed again before the key is tried, or the dialog opened by the menu would pass for one
    // opened by Ctrl+O.
    QMetaObject::invokeMethod(caseDialog, "close");
    ASSERT_TRUE(waitFor([&] { return !dialogShown(); }));

    QTest::keyClick(window, Qt::Key_O, Qt::ControlModifier);
    ASSERT_TRUE(waitFor(dialogShown));
    QMetaObject::invokeMethod(caseDialog, "close");
    ASSERT_TRUE(waitFor([&] { return !dialogShown(); }));

    // While a file import waits for its turn to write, neither the key nor the entry opens it.
    auto writer =
        std::make_unique<tessaly::store::Connection>(tessaly::store::Container::defaultLocation(), false, false);
    writer->exec("BEGIN IMMEDIATE");
    ASSERT_TRUE(chooseInDialog({writeFile(QStringLiteral("areas-again.csv"), pages(1, 1))}));
    QTest::keyClick(window, Qt::Key_O, Qt::ControlModifier);
    EXPECT_FALSE(list->findChild<QQuickItem *>(QStringLiteral("importCaseDataItem"))->isEnabled());
    EXPECT_FALSE(shown(QStringLiteral("updateButton"))->isEnabled());
    writer->exec("ROLLBACK");
    writer.reset();
    ASSERT_TRUE(waitFor([] { return !fileImport->running(); }, 60000));
    // Checked after the wait, not just after the key press: by now the event loop has run, and a
    // dialog that opened late would show.
    EXPECT_FALSE(dialogShown());
}

// The file chooser by keyboard alone: the focus is in the file field, a name that is not there is
// refused in the dialog with the reason, Enter on a full path imports it, Escape closes the dialog
// and the focus goes back where it was.
TEST_F(FileImportScreens, TheImportDialogTakesATypedPathByKeyboard)
{
    QObject *caseDialog = list->findChild<QObject *>(QStringLiteral("caseDataDialog"));
    ASSERT_NE(caseDialog, nullptr);
    const auto dialogShown = [caseDialog] { return caseDialog->property("opened").toBool(); };
    const auto focusName = [] {
        return window->activeFocusItem() ? window->activeFocusItem()->objectName() : QString();
    };
    // The list or one of its rows has the focus.
    const auto listHasFocus = [] {
        // Climbs from the focused item to the root, since the focus may sit on a row inside the
        // list rather than on the list itself. Without a focused item the loop does not run and
        // the answer is false.
        for (QQuickItem *at = window->activeFocusItem(); at; at = at->parentItem()) {
            if (at->objectName() == QStringLiteral("areaListView"))
                return true;
        }
        return false;
    };
    // Ctrl+A selects what the field holds, so the first typed character replaces it. With an empty
    // text nothing is replaced, which is why the "nothing typed" case comes first, while the field
    // is still empty. Characters are sent as Latin-1, so paths must fit in it.
    const auto typeAndEnter = [](const QString &text) {
        QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
        for (const QChar c : text)
            QTest::keyClick(window, c.toLatin1());
        QTest::keyClick(window, Qt::Key_Return);
    };

    QQuickItem *rows = shown(QStringLiteral("areaListView"));
    ASSERT_NE(rows, nullptr);
    // Gives the focus a known home, so that the check after Escape can tell whether it came back.
    rows->forceActiveFocus();
    QTest::keyClick(window, Qt::Key_O, Qt::ControlModifier);
    ASSERT_TRUE(waitFor(dialogShown));
    ASSERT_TRUE(waitFor([&] { return focusName() == QStringLiteral("openFileName"); })) << focusName().toStdString();
    QAccessibleInterface *field = QAccessible::queryAccessibleInterface(window->activeFocusItem());
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text(QAccessible::Name), QStringLiteral("Files"));

    struct Refused {
        const char *what;
        QString typed;
        const char *reason;
    };
    // The first quoted name is a file that really exists, written while this table is built. The
    // refusal must therefore come from the missing one, and one bad name stops the whole choice:
    // nothing is imported.
    const Refused refused[] = {
        {"nothing typed", QString(), "Type the name of a file"},
        {"a name not in the folder", QStringLiteral("no-such-file.csv"), "There is no file"},
        {"a folder", files->path(), "is a folder"},
        {"one of two quoted names missing",
         QStringLiteral("\"%1\" \"missing.csv\"")
             .arg(writeFile(QStringLiteral("typed-a.csv"), pages(1, 1)).toLocalFile()),
         "missing.csv"},
    };
    for (const Refused &r : refused) {
        SCOPED_TRACE(r.what);
        typeAndEnter(r.typed);
        // Enter is handled within the key click, so the reason, the focus and the idle importer
        // are checked without waiting. The dialog stays open from case to case, and each text
        // replaces the one before.
        EXPECT_TRUE(dialogShown()) << "the dialog stays open";
        EXPECT_TRUE(caseDialog->property("errorText").toString().contains(QString::fromUtf8(r.reason)))
            << caseDialog->property("errorText").toString().toStdString();
        EXPECT_EQ(focusName(), QStringLiteral("openFileName")) << "the focus stays in the field";
        EXPECT_FALSE(fileImport->running());
    }

    // Escape closes it, and the list has the focus again.
    QTest::keyClick(window, Qt::Key_Escape);
    ASSERT_TRUE(waitFor([&] { return !dialogShown(); }));
    EXPECT_TRUE(waitFor(listHasFocus)) << "the focus went to " << focusName().toStdString();

    // A full path typed and Enter: the import runs, and the dialog is gone.
    const QUrl file = writeFile(QStringLiteral("typed-b.csv"), pages(1, 1));
    QTest::keyClick(window, Qt::Key_O, Qt::ControlModifier);
    ASSERT_TRUE(waitFor(dialogShown));
    EXPECT_TRUE(caseDialog->property("errorText").toString().isEmpty()) << "an old reason is not shown again";
    // Set up before Enter is pressed, so the signal cannot be missed. A count of exactly one also
    // shows that one Enter started one import.
    QSignalSpy finished(fileImport, &CaseFileImport::importFinished);
    typeAndEnter(file.toLocalFile());
    ASSERT_TRUE(waitFor([&] { return !dialogShown(); }));
    ASSERT_TRUE(waitFor([&] { return finished.count() == 1; }, 60000));
    // The signal's first argument tells whether the import succeeded; the banner's text is printed
    // when it did not.
    EXPECT_TRUE(finished.first().first().toBool()) << importMessage().toStdString();
}

// "Browse…" offers the desktop's own chooser, made the first time it is asked for, for several
// files of the import's kinds; what it hands back is imported as a typed name would be.
TEST_F(FileImportScreens, BrowseOffersTheDesktopsOwnChooser)
{
    QObject *caseDialog = list->findChild<QObject *>(QStringLiteral("caseDataDialog"));
    ASSERT_NE(caseDialog, nullptr);
    // Holds as long as no earlier test of the suite has clicked "Browse…", because the dialog is
    // shared and keeps its chooser once it is made.
    EXPECT_EQ(caseDialog->property("fileChooser").value<QObject *>(), nullptr) << "made before it is asked for";
    QMetaObject::invokeMethod(caseDialog, "open");
    ASSERT_TRUE(waitFor([caseDialog] { return caseDialog->property("opened").toBool(); }));
    click(shown(QStringLiteral("openBrowse")));
    QObject *chooser = caseDialog->property("fileChooser").value<QObject *>();
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->property("title").toString(), QStringLiteral("Import case data"));
    EXPECT_EQ(chooser->property("fileMode").toInt(), 1) << "several files";
    // The filters are joined into one string so that the pattern is found in whichever of them
    // holds it.
    EXPECT_TRUE(chooser->property("nameFilters").toStringList().join('|').contains(QStringLiteral("*.csv.gz")));
    EXPECT_TRUE(waitFor([chooser] { return chooser->property("visible").toBool(); }));
    // Turned down without a choice, so nothing is imported yet and the file dialog beneath stays
    // open for the next step.
    QMetaObject::invokeMethod(chooser, "reject");
    EXPECT_TRUE(waitFor([chooser] { return !chooser->property("visible").toBool(); }));

    QSignalSpy finished(fileImport, &CaseFileImport::importFinished);
    const QUrl file = writeFile(QStringLiteral("browsed.csv"), pages(1, 1));
    // Stands in for a choice in the desktop's chooser, which a test cannot operate with the
    // window's keys. The files come as a list even when there is one.
    QMetaObject::invokeMethod(caseDialog, "desktopChose", Q_ARG(QVariant, QVariant::fromValue(QVariantList{file})));
    ASSERT_TRUE(waitFor([caseDialog] { return !caseDialog->property("opened").toBool(); }));
    ASSERT_TRUE(waitFor([&] { return finished.count() == 1; }, 60000));
    EXPECT_TRUE(finished.first().first().toBool()) << importMessage().toStdString();
}

TEST(EndpointProblem, SaysWhyAnAddressCannotBeUsed)
{
    // A null `problem` means the address must give an empty note. Otherwise the note must contain
    // the given words, so its wording can change around them.
    struct Case {
        const char *address;
        const char *problem; // a word the note must hold; null: usable
    };
    const std::vector<Case> cases = {
        {"", nullptr}, // the default
        {"https://api.example.org", nullptr},
        {"https://api.example.org:8443/", nullptr},
        {"http://127.0.0.1:8080", nullptr},
        {"http://localhost:8080", nullptr},
        {"http://[::1]:8080", nullptr},
        {"http://example.org", "Plain http"},
        {"http://10.0.0.1", "Plain http"},
        {"ftp://example.org", "https://"},
        {"https://example.org/v1/data", "no path"},
        {"https://user@example.org", "no path"},
        {"not an address", "not an address"},
        {"https://", "not an address"},
    };
    for (const Case &c : cases) {
        const QString problem = tessaly::ui::endpointProblem(QString::fromLatin1(c.address));
        if (c.problem)
            EXPECT_TRUE(problem.contains(QString::fromLatin1(c.problem))) << c.address << ": " << problem.toStdString();
        else
            EXPECT_EQ(problem, "") << c.address;
    }
}

TEST_F(FileImportScreens, PreferencesCheckTheAddressAsItIsTypedAndSaveIt)
{
    QTest::keyClick(window, Qt::Key_Comma, Qt::ControlModifier);
    ASSERT_TRUE(waitFor([] { return preferencesDialog()->property("opened").toBool(); }));
    PreferencesController *prefs = preferences();
    ASSERT_NE(prefs, nullptr);
    QQuickItem *field = shown(QStringLiteral("addressField"));
    ASSERT_TRUE(waitFor([field] { return field->hasActiveFocus(); }));
    // Asks the dialog for its OK button through a QML function and gives null if that fails. Each
    // check calls it again instead of keeping the pointer.
    const auto okButton = [] {
        QVariant button;
        QMetaObject::invokeMethod(preferencesDialog(), "okButton", Q_RETURN_ARG(QVariant, button));
        return button.value<QQuickItem *>();
    };
    ASSERT_NE(okButton(), nullptr);

    // Typing a plain http address to another host: the reason shows and OK is off; Enter does nothing.
    QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
    typeText("http://example.org");
    // The controller follows the field with every key, so its address, the note and the buttons
    // are right as soon as the last key has been handled.
    EXPECT_EQ(prefs->endpoint(), "http://example.org");
    QQuickItem *problem = shown(QStringLiteral("addressProblem"));
    ASSERT_NE(problem, nullptr);
    EXPECT_TRUE(problem->property("text").toString().startsWith("Plain http"));
    EXPECT_FALSE(okButton()->isEnabled());
    EXPECT_FALSE(shown(QStringLiteral("testButton"))->isEnabled());
    // OK being disabled is not enough: Enter in the field is another way to accept, and it must be
    // stopped as well.
    QTest::keyClick(window, Qt::Key_Return);
    EXPECT_TRUE(preferencesDialog()->property("visible").toBool());

    // Made usable: the reason goes, and Enter saves and closes.
    QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
    // The sample service has been running all along; only the application was pointed elsewhere.
    // Its loopback address is one that plain http may use.
    typeText(service->endpoint());
    EXPECT_EQ(shown(QStringLiteral("addressProblem")), nullptr);
    EXPECT_TRUE(okButton()->isEnabled());
    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_TRUE(waitFor([] { return !preferencesDialog()->property("visible").toBool(); }));
    // Saving has two effects, both checked: the running updater uses the address from now on, and
    // the settings hold it for the next start.
    EXPECT_EQ(app->services().updater().caseDataEndpoint(), service->endpoint());
    EXPECT_EQ(QSettings().value(tessaly::importer::DataUpdater::caseDataEndpointKey).toString().toStdString(),
              service->endpoint());

    // Reset to default empties the field, which stands for the default address.
    QMetaObject::invokeMethod(list, "openPreferences");
    ASSERT_TRUE(waitFor([] { return preferencesDialog()->property("opened").toBool(); }));
    // Opening the dialog again loads the saved address into the same controller, so `prefs` is
    // still the right pointer.
    EXPECT_EQ(prefs->endpoint().toStdString(), service->endpoint());
    click(shown(QStringLiteral("resetAddressButton")));
    // The field is empty and the default shows only as its placeholder. Reset changes the field
    // alone; the Escape below then drops even that.
    EXPECT_EQ(prefs->endpoint(), "");
    EXPECT_EQ(shown(QStringLiteral("addressField"))->property("placeholderText").toString(),
              tessaly::importer::DataUpdater::defaultEndpoint);
    QTest::keyClick(window, Qt::Key_Escape);
    ASSERT_TRUE(waitFor([] { return !preferencesDialog()->property("visible").toBool(); }));
    EXPECT_EQ(app->services().updater().caseDataEndpoint(), service->endpoint()) << "Cancel saves nothing";
    // Back to the address where nothing listens, since the tests that follow share this updater.
    app->services().updater().setCaseDataEndpoint(deadEndpoint.toStdString());
}

// What a screen reader meets in the preferences: a named dialog with headings, named fields and
// buttons, and a test whose answer is an alert; the focus stays on Test while it runs.
TEST_F(FileImportScreens, PreferencesReadOutAndKeepTheFocusWhileTesting)
{
    QTest::keyClick(window, Qt::Key_Comma, Qt::ControlModifier);
    ASSERT_TRUE(waitFor([] { return preferencesDialog()->property("opened").toBool(); }));
    QQuickItem *field = shown(QStringLiteral("addressField"));
    ASSERT_TRUE(waitFor([field] { return field->hasActiveFocus(); }));

    // Every element the dialog shows, as the accessibility tree gives it.
    auto *content = preferencesDialog()->property("contentItem").value<QQuickItem *>();
    ASSERT_NE(content, nullptr);
    // The dialog role and its name sit on the item around the content, so the walk starts one
    // level above the content item.
    QAccessibleInterface *dialog = QAccessible::queryAccessibleInterface(content->parentItem());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->role(), QAccessible::Dialog);
    EXPECT_EQ(dialog->text(QAccessible::Name), "Preferences");
    std::vector<std::pair<QAccessible::Role, QString>> seen;
    // A std::function because the lambda calls itself. An invisible element is skipped with
    // everything below it, as a screen reader would not reach its children either.
    std::function<void(QAccessibleInterface *)> walk = [&](QAccessibleInterface *node) {
        for (int i = 0; i < node->childCount(); ++i) {
            QAccessibleInterface *child = node->child(i);
            if (!child || child->state().invisible)
                continue;
            seen.emplace_back(child->role(), child->text(QAccessible::Name));
            walk(child);
        }
    };
    walk(dialog);
    // Role and name must both match exactly. A heading and the address field share the name "Case
    // service address", and only the role tells them apart.
    const auto has = [&seen](QAccessible::Role role, const QString &name) {
        return std::find(seen.begin(), seen.end(), std::make_pair(role, name)) != seen.end();
    };
    EXPECT_TRUE(has(QAccessible::Heading, "Case service address"));
    EXPECT_TRUE(has(QAccessible::Heading, "Population"));
    EXPECT_TRUE(has(QAccessible::EditableText, "Case service address"));
    EXPECT_TRUE(has(QAccessible::Button, "Ask the service for one page"));
    EXPECT_TRUE(has(QAccessible::Button, "OK"));
    EXPECT_TRUE(has(QAccessible::Button, "Cancel"));
    // Also covers controls that are not listed above, so a button added later without a name fails
    // here.
    for (const auto &[role, name] : seen) {
        if (role == QAccessible::Button || role == QAccessible::EditableText) {
            EXPECT_FALSE(name.isEmpty()) << "an unnamed control of role " << role;
        }
    }

    // A test started from the keyboard keeps the focus on Test; its answer comes as an alert.
    QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
    typeText(service->endpoint());
    QQuickItem *test = shown(QStringLiteral("testButton"));
    ASSERT_NE(test, nullptr);
    // Moves the focus as the Tab key would, so that Space presses the button from the keyboard.
    test->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(window, Qt::Key_Space);
    PreferencesController *prefs = preferences();
    EXPECT_TRUE(prefs->testing());
    EXPECT_TRUE(test->hasActiveFocus()) << "the focus is stranded while the test runs";
    // Pressed again while the test runs. The button keeps the focus and therefore still gets the
    // key, which must neither move the focus nor upset the running test.
    QTest::keyClick(window, Qt::Key_Space);
    ASSERT_TRUE(waitFor([prefs] { return !prefs->testing(); }, 60000));
    EXPECT_TRUE(test->hasActiveFocus());
    QQuickItem *answer = shown(QStringLiteral("testResult"));
    ASSERT_NE(answer, nullptr);
    QAccessibleInterface *alert = QAccessible::queryAccessibleInterface(answer);
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->role(), QAccessible::AlertMessage);
    EXPECT_TRUE(alert->text(QAccessible::Name).startsWith("The service answered"))
        << alert->text(QAccessible::Name).toStdString();
    QTest::keyClick(window, Qt::Key_Escape);
    ASSERT_TRUE(waitFor([] { return !preferencesDialog()->property("visible").toBool(); }));
    app->services().updater().setCaseDataEndpoint(deadEndpoint.toStdString());
}

TEST_F(FileImportScreens, PreferencesTestSaysWhatTheServiceAnswered)
{
    using tessaly::sampleservice::Fault;
    // Made for this test and used without the dialog, so no address has to be typed and the time
    // limit can be set freely. It works on the same services as the application.
    PreferencesController prefs(app->services());
    // The last of the sample world's dates. The answer must name it after asking for a single
    // page, so that page has to hold the newest date.
    const std::string newest = service->world().dates().back();
    struct Case {
        QString address;
        std::vector<Fault> faults;
        QString answer;
        bool failed;
        int timeLimit = 60000;
    };
    // Each case pairs an address with what the service does wrong. Only the last one sets a time
    // limit: 1000 milliseconds, which the answer gives as "1 second". The others keep 60000, so a
    // slow machine does not turn them into timeouts.
    const std::vector<Case> cases = {
        {QString::fromStdString(service->endpoint()),
         {},
         QStringLiteral("The service answered with 2,000 rows, newest date %1.").arg(QString::fromStdString(newest)),
         false},
        {deadEndpoint, {}, "The service could not be reached: the connection was refused.", true},
        {QString::fromStdString(service->endpoint()),
         {Fault{Fault::Kind::NotCsv, 0}},
         "The service answered, but not with case data: its first line is",
         true},
        {QString::fromStdString(service->endpoint()),
         {Fault{Fault::Kind::Status, 0, 503}},
         "The service answered, but not with case data: it answered with status 503.",
         true},
        // Past the time limit the test gives up.
        {QString::fromStdString(service->endpoint()),
         {Fault{Fault::Kind::Stall, 0}},
         "The service could not be reached: it did not answer within 1 second.",
         true,
         1000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.address.toStdString());
        // Replaces the faults of the case before, so an empty list makes the service behave again.
        service->setFaults(c.faults);
        prefs.setEndpoint(c.address);
        prefs.setTestTimeLimit(c.timeLimit);
        bool finished = false;
        // One connection for each round, made before the test starts. Without the single shot, the
        // connection of an earlier round would write to its `finished`, which went out of scope
        // with that round.
        QObject::connect(
            &prefs, &PreferencesController::testFinished, &prefs, [&finished] { finished = true; },
            Qt::SingleShotConnection);
        prefs.test();
        EXPECT_TRUE(prefs.testing());
        ASSERT_TRUE(waitFor([&] { return finished; }, 60000));
        // Compared by its beginning, because the answer to a page that is not CSV goes on to quote
        // the first line received.
        EXPECT_TRUE(prefs.testResult().startsWith(c.answer)) << prefs.testResult().toStdString();
        EXPECT_EQ(prefs.testFailed(), c.failed);
    }
    // The service is shared by the suite, so a fault left here would reach the tests that follow.
    service->setFaults({});
    // A changed address forgets the answer given for the one before.
    prefs.setEndpoint(deadEndpoint + "0");
    EXPECT_EQ(prefs.testResult(), "");
}

TEST_F(FileImportScreens, APopulationFileFromTheMenuIsUsedAndShownInThePreferences)
{
    // A controller of the test's own, separate from the dialog's. load() is called before each
    // later reading, so that the text checked is the state after the change.
    PreferencesController prefs(app->services());
    EXPECT_TRUE(prefs.populationInUse().contains("bundled")) << prefs.populationInUse().toStdString();

    // A bad file changes nothing and the banner says which line.
    const QUrl bad = writeFile(QStringLiteral("population-bad.csv"),
                               "category,areaCode,gender,age,population\nltla,E06000001,male,00_04,many\n");
    ASSERT_TRUE(fileImport->loadPopulation(bad));
    ASSERT_TRUE(waitFor([] { return !fileImport->populationBusy(); }, 60000));
    EXPECT_TRUE(fileImport->failed());
    EXPECT_TRUE(importMessage().contains("population-bad.csv, line 2")) << importMessage().toStdString();
    prefs.load();
    EXPECT_TRUE(prefs.populationInUse().contains("bundled"));

    // The bundled file with every area's population ten times as large: the list's rates follow,
    // a tenth of what they were.
    QFile bundled(qEnvironmentVariable("TESSALY_BINARY_DIR") + "/import/ONS-population_2021-08-05.csv");
    ASSERT_TRUE(bundled.open(QIODevice::ReadOnly)) << bundled.fileName().toStdString();
    // The header line is kept unchanged, newline included; only the lines after it are multiplied.
    std::string text = bundled.readLine().toStdString();
    while (!bundled.atEnd()) {
        QList<QByteArray> fields = bundled.readLine().trimmed().split(',');
        ASSERT_EQ(fields.size(), 5);
        // The fifth field is the population: 1234 becomes 12340. trimmed() took the line end away
        // together with any carriage return, so a newline is put back when the fields are joined.
        fields[4] = QByteArray::number(fields[4].toLongLong() * 10);
        text += fields.join(',').toStdString() + "\n";
    }
    ASSERT_TRUE(waitFor([] { return controller->areas()->rowCount() > 0; }));
    // A copy, not a reference: the list replaces its rows when the rates are worked out again, and
    // this one must keep the old rate to compare with.
    const stats::Area before = controller->areas()->rows().front();
    ASSERT_TRUE(before.lastWeekCaseRate.has_value());
    const QUrl tenfold = writeFile(QStringLiteral("population-tenfold.csv"), text);
    QObject *dialogs = list->findChild<QObject *>(QStringLiteral("fileImportDialogs"));
    ASSERT_NE(dialogs, nullptr);
    QVariant ok;
    QMetaObject::invokeMethod(dialogs, "populationChosen", Q_RETURN_ARG(QVariant, ok),
                              Q_ARG(QVariant, QVariant::fromValue(tenfold)));
    ASSERT_TRUE(ok.toBool());
    ASSERT_TRUE(waitFor([] { return !fileImport->populationBusy(); }, 60000));
    EXPECT_FALSE(fileImport->failed()) << importMessage().toStdString();
    EXPECT_EQ(importMessage(), "The population of population-tenfold.csv is now in use.");
    // Finds the area by its code, as its place in the list may change. A missing area or rate
    // gives -1.0, which cannot match a positive rate, so the waits below go on instead of ending
    // by mistake.
    const auto rateNow = [&before] {
        const stats::Area *area = controller->areas()->areaWithCode(QString::fromStdString(before.id));
        return area && area->lastWeekCaseRate ? *area->lastWeekCaseRate : -1.0;
    };
    // The new rate times ten must equal the old one within a millionth of it: for 250 before, 25
    // now gives 25 * 10 - 250 = 0, under the limit of 0.00025. The wait is needed because the list
    // is worked out again after the population is in use. The old rate must be above zero, as the
    // comparison is strict.
    EXPECT_TRUE(waitFor([&] {
        return std::abs(rateNow() * 10 - *before.lastWeekCaseRate) < 1e-6 * *before.lastWeekCaseRate;
    })) << rateNow()
        << " against " << *before.lastWeekCaseRate;
    prefs.load();
    EXPECT_TRUE(prefs.populationInUse().contains("population-tenfold.csv")) << prefs.populationInUse().toStdString();

    // Checks the way back and also restores the shared application: a population left ten times
    // too large would change the rates for any test run after this one.
    ASSERT_TRUE(fileImport->useBundledPopulation());
    ASSERT_TRUE(waitFor([] { return !fileImport->populationBusy(); }, 60000));
    EXPECT_EQ(importMessage(), "The bundled population is now in use.");
    EXPECT_TRUE(
        waitFor([&] { return std::abs(rateNow() - *before.lastWeekCaseRate) < 1e-6 * *before.lastWeekCaseRate; }));
    prefs.load();
    EXPECT_TRUE(prefs.populationInUse().contains("bundled"));
}

TEST(ByteSizeText, WritesSizesInDecimalUnits)
{
    // The steps are powers of 1000, not 1024. Below 1000 the bytes are written whole; above, there
    // is one decimal: 12345678 / 1000000 = 12.345678, written as "12.3 MB".
    const std::vector<std::pair<qint64, QString>> cases = {
        {0, "0 bytes"},        {999, "999 bytes"},    {1000, "1.0 kB"},
        {12345678, "12.3 MB"}, {40100000, "40.1 MB"}, {2500000000, "2.5 GB"},
    };
    for (const auto &[bytes, text] : cases)
        EXPECT_EQ(tessaly::ui::byteSizeText(bytes), text) << bytes;
}

TEST(FileImportMessage, SaysHowManyRowsCameFromWhichFilesOrWhyItStopped)
{
    using tessaly::importer::FileImportOutcome;
    using tessaly::importer::FileImportResult;
    // Path, number of rows and newest date of one finished file. The messages show the file name
    // without its folder. A file with a header alone has no newest date.
    const FileImportResult one{"/data/areas-2021-07.csv.gz", 40212, "2021-07-31"};
    const FileImportResult single{"/data/tiny.csv", 1, "2021-07-31"};
    const FileImportResult empty{"/data/header-only.csv", 0, std::nullopt};
    // An outcome that stopped on an error: the exception, the cancelled flag as false, and the
    // files finished before it. The exception's text already names the file and line, and the
    // message repeats it as it is.
    const auto failed = [](std::vector<FileImportResult> files) {
        return FileImportOutcome{std::make_exception_ptr(std::runtime_error("b.csv, line 40,213: a bad count")), false,
                                 std::move(files)};
    };
    // No files, no error and no cancelling gives no message. One file is named, while several are
    // summed: 40212 + 1 + 0 = 40213 rows from 3 files. One row takes the singular, zero rows the
    // plural. A cancelled or failed import reports that instead of a row count, and the failure
    // text is the same whether or not a file was finished before it.
    const std::vector<std::pair<FileImportOutcome, QString>> cases = {
        {{nullptr, false, {}}, ""},
        {{nullptr, false, {one}}, "Imported 40,212 rows from areas-2021-07.csv.gz."},
        {{nullptr, false, {single}}, "Imported 1 row from tiny.csv."},
        {{nullptr, false, {empty}}, "Imported 0 rows from header-only.csv."},
        {{nullptr, false, {one, single, empty}}, "Imported 40,213 rows from 3 files."},
        {{nullptr, true, {one}}, "Import cancelled. The case data imported before it was cancelled is kept."},
        {failed({}), "Import stopped: b.csv, line 40,213: a bad count. What was imported before it is kept."},
        {failed({one}), "Import stopped: b.csv, line 40,213: a bad count. What was imported before it is kept."},
    };
    for (const auto &[outcome, text] : cases)
        EXPECT_EQ(tessaly::ui::fileImportMessage(outcome), text);
}
