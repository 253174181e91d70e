// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Starts the application offscreen on the sample service, walks through its screens and writes a
// PNG of each to the folder given as argument (default "screenshots"). With "--dark" the
// application runs under a dark colour scheme, as a desktop set to one would give it.

#include "ages/ageoptions.h"
#include "app/storerecovery.h"
#include "app/tessalyapp.h"
#include "import/dataupdater.h"
#include "stats/searchusecase.h"
#include "store/connection.h"
#include "store/container.h"
#include "support/storesupport.h"
#include "support/testsupport.h"
#include "tools/sampleservice/sampleservice.h"
#include "ui/ageheatmapchart.h"
#include "ui/appservices.h"
#include "ui/areadetailscontroller.h"
#include "ui/arealistcontroller.h"
#include "ui/arealistmodel.h"
#include "ui/casefileimport.h"
#include "ui/comparecontroller.h"
#include "ui/mapcontroller.h"
#include "ui/preferencescontroller.h"

#include <QDir>
#include <QGuiApplication>
#include <QPalette>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSettings>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iostream>

using tessaly::test::waitFor;

namespace {

QQuickWindow *g_window = nullptr;
int g_frames = 0;

// Waits for two more frames, so what was just changed is on screen.
void settle()
{
    const int target = g_frames + 2;
    g_window->update();
    waitFor([target] { return g_frames >= target; }, 2000);
}

void require(bool ok, const char *what)
{
    if (!ok) {
        std::cerr << "screenshots: timed out waiting for " << what << std::endl;
        std::exit(EXIT_FAILURE);
    }
}

void shoot(const QDir &folder, const QString &name)
{
    settle();
    const QString path = folder.filePath(name);
    if (!g_window->grabWindow().save(path)) {
        std::cerr << "screenshots: cannot write " << path.toStdString() << std::endl;
        std::exit(EXIT_FAILURE);
    }
    std::cout << path.toStdString() << std::endl;
}

// Calls a function of the window's navigator, as the pages do.
void navigate(const char *function, const QVariant &argument = QVariant())
{
    QObject *navigator = g_window->property("navigator").value<QObject *>();
    const bool called =
        navigator && (argument.isValid() ? QMetaObject::invokeMethod(navigator, function, Q_ARG(QVariant, argument))
                                         : QMetaObject::invokeMethod(navigator, function));
    if (!called)
        qFatal("the navigator has no %s", function);
}

QQuickItem *stackView()
{
    return g_window->findChild<QQuickItem *>(QStringLiteral("stack"));
}

bool stackSettled(int depth)
{
    QQuickItem *stack = stackView();
    return stack && stack->property("depth").toInt() == depth && !stack->property("busy").toBool();
}

QDir g_folder;
// The window's size, when given with --size WIDTHxHEIGHT.
QSize g_size;

void useWindow(QQuickWindow *window)
{
    g_window = window;
    QObject::connect(g_window, &QQuickWindow::frameSwapped, [] { ++g_frames; });
    if (g_size.isValid())
        g_window->resize(g_size);
}

// A fresh store whose download fails, as a first start without the retired service: the ways on
// that the empty list offers, a file import caught half-way, and the Preferences.
void shootFileImportScreens(const QDir &folder, const tessaly::sampleservice::SampleService &service)
{
    QTemporaryDir files;
    const std::string storePath = files.filePath(QStringLiteral("store/Tessaly.sqlite")).toStdString();
    QDir().mkpath(files.filePath(QStringLiteral("store")));
    // Nothing listens on port 1 of the loopback address.
    QSettings().setValue(tessaly::importer::DataUpdater::caseDataEndpointKey, QStringLiteral("http://127.0.0.1:1"));

    tessaly::TessalyApp tessaly(tessaly::store::Container::open(storePath));
    bool populationDone = false;
    QObject::connect(&tessaly, &tessaly::TessalyApp::startupTaskFinished, [&] { populationDone = true; });
    if (!tessaly.load())
        std::exit(EXIT_FAILURE);
    useWindow(tessaly.window());
    QQuickItem *list = g_window->findChild<QQuickItem *>(QStringLiteral("areaList"));
    auto *controller = list ? list->property("controller").value<tessaly::ui::AreaListController *>() : nullptr;
    auto *fileImport = list ? list->property("fileImport").value<tessaly::ui::CaseFileImport *>() : nullptr;
    require(controller && fileImport, "the area list");
    require(waitFor([&] { return controller->updateStatus()->firstStartFailed() && populationDone; }, 60000),
            "the failed first start");
    shoot(folder, QStringLiteral("11-first-start-actions.png"));

    // The list's menu, open.
    // The menu is made the first time its button opens it.
    QObject *menuButton = list->findChild<QObject *>(QStringLiteral("mainMenuButton"));
    require(menuButton, "the list's menu button");
    QMetaObject::invokeMethod(menuButton, "openMenu");
    QObject *menu = list->findChild<QObject *>(QStringLiteral("mainMenu"));
    require(menu, "the list's menu");
    require(waitFor([&] { return menu->property("opened").toBool(); }), "the open menu");
    shoot(folder, QStringLiteral("14-list-menu.png"));
    QMetaObject::invokeMethod(menu, "close");
    require(waitFor([&] { return !menu->property("visible").toBool(); }), "the closed menu");

    // Three saved files of several pages each, the first caught half-way.
    QList<QUrl> urls;
    for (int file = 0; file < 3; ++file) {
        const QString path = files.filePath(QStringLiteral("cases-2021-0%1.csv").arg(file + 6));
        std::ofstream out(path.toStdString(), std::ios::binary);
        for (int page = 1 + 6 * file; page <= 6 + 6 * file; ++page) {
            std::string body = service.pageBody("", page);
            if (page != 1 + 6 * file)
                body.erase(0, body.find('\n') + 1);
            out << body;
        }
        urls.append(QUrl::fromLocalFile(path));
    }

    // The import dialog, with a file named and one that is not there refused.
    QObject *importDialog = list->findChild<QObject *>(QStringLiteral("caseDataDialog"));
    require(importDialog, "the import dialog");
    QMetaObject::invokeMethod(importDialog, "open");
    require(waitFor([&] { return importDialog->property("opened").toBool(); }), "the open import dialog");
    QQuickItem *fileField = g_window->activeFocusItem();
    require(fileField && fileField->objectName() == QStringLiteral("openFileName"), "the file field");
    fileField->setProperty("text", QStringLiteral("cases-2021-09.csv"));
    QMetaObject::invokeMethod(importDialog, "accept");
    shoot(folder, QStringLiteral("24-import-dialog.png"));
    QMetaObject::invokeMethod(importDialog, "close");
    require(waitFor([&] { return !importDialog->property("opened").toBool(); }), "the closed import dialog");

    fileImport->importFiles(urls);
    require(waitFor([&] { return fileImport->bytesRead() > 0 || !fileImport->running(); }, 120000) &&
                fileImport->running(),
            "the file import under way");
    // Another writer takes the store once the import has committed a block, and holds it for the
    // shot: the import waits for its turn where it is.
    tessaly::store::Connection writer(storePath, false, false);
    writer.exec("BEGIN IMMEDIATE");
    // The list as it follows the blocks committed so far: the search that the last commit started
    // may be announced only after the writer has taken the store, so the list must stay settled
    // over a few frames.
    const auto listSettled = [&] {
        const auto &rows = controller->areas()->rows();
        return controller->searchUseCase()->runsInFlight() == 0 && !controller->title().isEmpty() && !rows.empty() &&
               rows.front().lastWeekCaseRate.has_value();
    };
    bool settledList = false;
    for (int attempt = 0; attempt < 20 && !settledList; ++attempt) {
        if (waitFor(listSettled, 60000)) {
            settle();
            settle();
            settledList = listSettled();
        }
    }
    require(settledList, "the list during the import");
    shoot(folder, QStringLiteral("12-import-progress.png"));
    writer.exec("ROLLBACK");
    fileImport->cancel();
    require(waitFor([&] { return !fileImport->running(); }, 60000), "the cancelled import");
    // The search that follows the import, over the rows it kept.
    require(waitFor(
                [&] {
                    const auto &rows = controller->areas()->rows();
                    return !controller->title().isEmpty() && controller->searchUseCase()->runsInFlight() == 0 &&
                           !rows.empty() && rows.front().lastWeekCaseRate.has_value();
                },
                60000),
            "the list after the import");

    // The Preferences with the sample service's address tested.
    QMetaObject::invokeMethod(list, "openPreferences");
    QObject *dialog = list->findChild<QObject *>(QStringLiteral("preferencesDialog"));
    auto *preferences = dialog ? dialog->property("controller").value<tessaly::ui::PreferencesController *>() : nullptr;
    require(preferences && waitFor([&] { return dialog->property("opened").toBool(); }), "the Preferences");
    preferences->setEndpoint(QString::fromStdString(service.endpoint()));
    preferences->test();
    require(waitFor([&] { return !preferences->testing(); }, 60000), "the service test");
    shoot(folder, QStringLiteral("13-preferences.png"));
    QMetaObject::invokeMethod(dialog, "close");
    g_window = nullptr;
}

// The window offered for a damaged store: shot, then left with Quit.
void shootRecoveryWindow(QQuickWindow *window)
{
    g_window = window;
    int frames = 0;
    QObject::connect(window, &QQuickWindow::frameSwapped, [&frames] { ++frames; });
    waitFor([&frames] { return frames >= 2; }, 5000);
    const QString path = g_folder.filePath(QStringLiteral("00-damaged-store.png"));
    if (!window->grabWindow().save(path)) {
        std::cerr << "screenshots: cannot write " << path.toStdString() << std::endl;
        std::exit(EXIT_FAILURE);
    }
    std::cout << path.toStdString() << std::endl;
    QMetaObject::invokeMethod(window->property("recovery").value<QObject *>(), "quit");
    g_window = nullptr;
}

// A dark scheme in the manner of the common desktop ones: light text on dark grey, a blue accent.
QPalette darkPalette()
{
    QPalette palette;
    const QColor text(0xfc, 0xfc, 0xfc);
    palette.setColor(QPalette::Window, QColor(0x2a, 0x2e, 0x32));
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, QColor(0x1b, 0x1e, 0x20));
    palette.setColor(QPalette::AlternateBase, QColor(0x23, 0x26, 0x29));
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::PlaceholderText, QColor(0xa1, 0xa9, 0xb1));
    palette.setColor(QPalette::Button, QColor(0x31, 0x36, 0x3b));
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::BrightText, Qt::white);
    palette.setColor(QPalette::Light, QColor(0x40, 0x46, 0x4c));
    palette.setColor(QPalette::Midlight, QColor(0x36, 0x3b, 0x40));
    palette.setColor(QPalette::Mid, QColor(0x1f, 0x22, 0x25));
    palette.setColor(QPalette::Dark, QColor(0x19, 0x1b, 0x1d));
    palette.setColor(QPalette::Shadow, QColor(0x10, 0x11, 0x12));
    palette.setColor(QPalette::Highlight, QColor(0x3d, 0xae, 0xe9));
    palette.setColor(QPalette::HighlightedText, text);
    palette.setColor(QPalette::ToolTipBase, QColor(0x31, 0x36, 0x3b));
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::Link, QColor(0x1d, 0x99, 0xf3));
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, QColor(0x6e, 0x71, 0x75));
    return palette;
}

} // namespace

int main(int argc, char *argv[])
{
    tessaly::TessalyApp::setApplicationIdentity();
    QGuiApplication app(argc, argv);
    tessaly::TessalyApp::setUpLook();
    QString folderName = QStringLiteral("screenshots");
    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        if (argument == QLatin1String("--dark")) {
            QGuiApplication::setPalette(darkPalette());
        } else if (argument == QLatin1String("--size") && i + 1 < argc) {
            const QStringList size = QString::fromLocal8Bit(argv[++i]).split(QLatin1Char('x'));
            if (size.size() == 2)
                g_size = QSize(size[0].toInt(), size[1].toInt());
        } else
            folderName = argument;
    }
    const QDir folder(folderName);
    QDir().mkpath(folder.path());

    g_folder = folder;
    tessaly::setStoreRecoveryWindowHook(&shootRecoveryWindow);
    tessaly::askToMoveDamagedStoreAside(tessaly::store::Container::defaultLocation(),
                                        "The store failed while running \"PRAGMA journal_mode = WAL\": file is "
                                        "not a database");
    tessaly::setStoreRecoveryWindowHook(nullptr);

    // The first page comes slowly, so the first start can be seen before anything is stored.
    tessaly::sampleservice::ServiceOptions first;
    first.faults = {tessaly::sampleservice::Fault{tessaly::sampleservice::Fault::Kind::Slow, 1}};
    tessaly::sampleservice::SampleService service(first);
    service.start();
    QSettings().setValue(tessaly::importer::DataUpdater::caseDataEndpointKey,
                         QString::fromStdString(service.endpoint()));
    // An empty store, which the first update fills from the beginning.
    tessaly::test::removeStoreFiles(tessaly::store::Container::defaultLocation());

    {
        tessaly::TessalyApp tessaly(::tessaly::store::Container::open(::tessaly::store::Container::defaultLocation()));
        bool populationDone = false;
        QObject::connect(&tessaly, &tessaly::TessalyApp::startupTaskFinished, [&] { populationDone = true; });
        if (!tessaly.load())
            return EXIT_FAILURE;
        useWindow(tessaly.window());

        QQuickItem *list = g_window->findChild<QQuickItem *>(QStringLiteral("areaList"));
        auto *controller = list ? list->property("controller").value<tessaly::ui::AreaListController *>() : nullptr;
        require(controller, "the area list");

        // The first start: no data yet, the list says that the download runs, with its progress.
        require(waitFor(
                    [&] {
                        return !controller->updateStatus()->emptyListText().isEmpty() &&
                               controller->updateStatus()->hasProgress();
                    },
                    120000),
                "the first start's message");
        shoot(folder, QStringLiteral("08-first-start.png"));
        service.setFaults({});

        // The list after the first import, with rates for the default band.
        require(waitFor([&] { return populationDone; }, 120000), "the population import");
        require(waitFor(
                    [&] {
                        return !controller->updateStatus()->isLoading() && !controller->title().isEmpty() &&
                               controller->growthStats().count != QStringLiteral("0");
                    },
                    600000),
                "the first import");
        shoot(folder, QStringLiteral("01-list-after-first-import.png"));

        controller->selectSortColumn(tessaly::ui::AreaListController::GrowthColumn);
        require(waitFor([&] { return !list->property("sortAnimating").toBool(); }, 10000), "the sort animation");
        shoot(folder, QStringLiteral("02-list-sorted-by-growth.png"));

        QObject *ageChooser = list->findChild<QObject *>(QStringLiteral("ageChooser"));
        require(ageChooser != nullptr, "the age chooser");
        ageChooser->setProperty("expanded", true);
        shoot(folder, QStringLiteral("03-age-panel-open.png"));
        ageChooser->setProperty("expanded", false);

        // ---- The list screen: a small window, a search that finds nothing, checked areas as chips
        {
            const auto searchFor = [&](const QString &text) {
                const auto runs = controller->searchUseCase()->runsStarted();
                controller->setSearchString(text);
                require(waitFor([&] {
                            return controller->searchUseCase()->runsStarted() > runs &&
                                   controller->searchUseCase()->runsInFlight() == 0 &&
                                   (!text.isEmpty() || controller->areas()->rowCount() > 0);
                        }),
                        "the search");
            };
            const QSize before = g_window->size();
            g_window->resize(QSize(800, 500));
            shoot(folder, QStringLiteral("17-small-window.png"));
            g_window->resize(before);

            searchFor(QStringLiteral("no such area"));
            shoot(folder, QStringLiteral("19-list-no-match.png"));

            // Two areas checked, one of them hidden by the search: both show as chips.
            searchFor(QString());
            controller->checked()->toggle(controller->areas()->codeAt(0));
            controller->checked()->toggle(controller->areas()->codeAt(1));
            searchFor(QString::fromStdString(controller->areas()->rows()[1].name));
            shoot(folder, QStringLiteral("20-list-chips.png"));
            controller->checked()->clear();
            searchFor(QString());
        }

        navigate("openGrowth");
        require(waitFor([] { return stackSettled(2); }), "the growth page");
        shoot(folder, QStringLiteral("04-growth-page.png"));
        navigate("showList");
        require(waitFor([] { return stackSettled(1); }), "the list");

        const QString area = controller->areas()->codeAt(0);
        navigate("openDetails", area);
        require(waitFor([] { return stackSettled(2); }), "the details screen");
        auto *details = stackView()->property("currentItem").value<QQuickItem *>();
        auto *detailsController =
            details ? details->property("controller").value<tessaly::ui::AreaDetailsController *>() : nullptr;
        require(detailsController && waitFor([&] {
                    return detailsController->rows()->rowCount() > 0 &&
                           detailsController->totalCases() != QStringLiteral("-");
                }),
                "the details figures");
        shoot(folder, QStringLiteral("05-details.png"));

        // ---- Pages by keyboard: the daily table with the focus, a page down its rows. ----
        {
            auto *dateTable = details->findChild<QQuickItem *>(QStringLiteral("dateTableAccess"));
            require(dateTable != nullptr, "the daily table");
            dateTable->forceActiveFocus();
            dateTable->setProperty("currentRow", 12);
            shoot(folder, QStringLiteral("23-details-table-focused.png"));
            dateTable->setProperty("currentRow", 0);
        }

        // The same screen with the heat map of every band, a cell of the chosen band picked.
        QQuickItem *tabs = details->findChild<QQuickItem *>(QStringLiteral("chartTabs"));
        require(tabs, "the details chart tabs");
        tabs->setProperty("currentIndex", 1);
        auto *heatMap = details->findChild<tessaly::ui::AgeHeatMapChart *>(QStringLiteral("ageHeatMap"));
        require(heatMap && waitFor([&] { return heatMap->count() > 0 && heatMap->isVisible(); }), "the heat map");
        const auto &bands = tessaly::ages::ageBands();
        heatMap->setCurrent(2, int(std::find(bands.begin(), bands.end(), "10_14") - bands.begin()));
        shoot(folder, QStringLiteral("09-age-heatmap.png"));
        tabs->setProperty("currentIndex", 0);
        navigate("showList");
        require(waitFor([] { return stackSettled(1); }), "the list");

        // Three areas checked on the list, then compared.
        for (int row : {0, 1, 2})
            controller->checked()->toggle(controller->areas()->codeAt(row));
        settle();
        shoot(folder, QStringLiteral("10-list-checked.png"));
        navigate("openComparison", controller->checked()->codes());
        require(waitFor([] { return stackSettled(2); }), "the compare screen");
        auto *comparePage = stackView()->property("currentItem").value<QQuickItem *>();
        auto *compareController =
            comparePage ? comparePage->property("controller").value<tessaly::ui::CompareController *>() : nullptr;
        require(compareController && waitFor([&] {
                    return compareController->comparison().has_value() && compareController->areas()->rowCount() == 3;
                }),
                "the comparison");
        shoot(folder, QStringLiteral("10-compare.png"));

        // ---- Pages by keyboard: the comparison table with a row picked, the export dialog asking
        // and then confirming, and the details' daily table walked with the keys. ----
        {
            auto *compareTable = comparePage->findChild<QQuickItem *>(QStringLiteral("compareTableAccess"));
            require(compareTable != nullptr, "the comparison table");
            compareTable->forceActiveFocus();
            compareTable->setProperty("currentRow", 1);
            shoot(folder, QStringLiteral("20-compare-table-focused.png"));
            QTemporaryDir exportFolder;
            auto *exportDialog = comparePage->findChild<QObject *>(QStringLiteral("compareExportDialog"));
            require(exportDialog != nullptr, "the comparison's export dialog");
            QMetaObject::invokeMethod(
                exportDialog, "open",
                Q_ARG(QUrl, QUrl::fromLocalFile(exportFolder.filePath(QStringLiteral("tessaly-compare.csv")))));
            require(waitFor([&] { return exportDialog->property("opened").toBool(); }), "the export dialog");
            shoot(folder, QStringLiteral("21-export-dialog.png"));
            QMetaObject::invokeMethod(exportDialog, "save");
            require(waitFor([&] { return exportDialog->property("saved").toBool(); }), "the export");
            shoot(folder, QStringLiteral("22-export-saved.png"));
            QMetaObject::invokeMethod(exportDialog, "close");
            require(waitFor([&] { return !exportDialog->property("opened").toBool(); }), "the export dialog to close");
        }

        navigate("showList");
        require(waitFor([] { return stackSettled(1); }), "the list");
        controller->checked()->clear();

        // The map beside the list on a wide window: by rate, by growth, and a week of the winter
        // wave of 2020/21.
        const QSize listSize = g_window->size();
        g_window->resize(QSize(std::max(1500, listSize.width()), std::max(950, listSize.height())));
        QObject *mapView = nullptr;
        tessaly::ui::MapController *mapController = nullptr;
        require(waitFor([&] {
                    mapView = list->findChild<QObject *>(QStringLiteral("mapView"));
                    mapController =
                        mapView ? mapView->property("controller").value<tessaly::ui::MapController *>() : nullptr;
                    return mapController && !mapController->loading() && !mapController->weekEndings().isEmpty();
                }),
                "the map");
        shoot(folder, QStringLiteral("14-map.png"));
        mapController->setColourByGrowth(true);
        shoot(folder, QStringLiteral("15-map-growth.png"));
        mapController->setColourByGrowth(false);
        const QStringList weeks = mapController->weekEndings();
        int winter = 0;
        for (int i = 0; i < weeks.size(); ++i) {
            if (weeks[i] <= QStringLiteral("2021-01-10"))
                winter = i;
        }
        mapController->setWeekIndex(winter);
        shoot(folder, QStringLiteral("16-map-week-slider.png"));
        mapController->setWeekIndex(int(weeks.size()) - 1);

        // ---- The map's marks, the help and the About box ----
        // A search dims the areas it does not match; two checked areas are outlined, and the
        // chosen row is the chosen hexagon.
        controller->setSearchString(QStringLiteral("ham"));
        require(waitFor([&] { return mapController->searchActive() && controller->areas()->rowCount() > 2; }),
                "the map's search marks");
        controller->checked()->toggle(controller->areas()->codeAt(0));
        controller->checked()->toggle(controller->areas()->codeAt(2));
        QMetaObject::invokeMethod(list, "selectArea", Q_ARG(QString, controller->areas()->codeAt(1)));
        if (auto *hexMap = mapView->findChild<QQuickItem *>(QStringLiteral("hexMap")))
            hexMap->forceActiveFocus();
        settle();
        shoot(folder, QStringLiteral("16-map-search.png"));
        controller->checked()->clear();
        controller->setSearchString(QString());
        require(waitFor([&] { return !mapController->searchActive(); }), "the search cleared");
        g_window->resize(listSize);
        settle();
        QMetaObject::invokeMethod(g_window, "showHelp");
        settle();
        shoot(folder, QStringLiteral("18-help.png"));
        QMetaObject::invokeMethod(g_window, "showAbout");
        settle();
        shoot(folder, QStringLiteral("18-about.png"));
        if (auto *about = g_window->findChild<QObject *>(QStringLiteral("aboutDialog")))
            QMetaObject::invokeMethod(about, "close");
        settle();
        // ---- end of the map's marks, the help and the About box ----

        // An update that brings two more days, served slowly in small pages so the bar can be seen.
        tessaly::sampleservice::ServiceOptions later;
        later.world.lastDate = "2021-08-06";
        later.pageSize = 120;
        later.faults = {tessaly::sampleservice::Fault{tessaly::sampleservice::Fault::Kind::Slow, 0}};
        tessaly::sampleservice::SampleService laterService(later);
        laterService.start();
        tessaly.services().updater().setCaseDataEndpoint(laterService.endpoint());
        controller->updateStatus()->startUpdate();
        require(waitFor(
                    [&] {
                        return controller->updateStatus()->hasProgress() &&
                               controller->updateStatus()->progressFraction() > 0;
                    },
                    60000),
                "progress during the update");
        shoot(folder, QStringLiteral("06-list-during-update.png"));
        require(waitFor([&] { return !controller->updateStatus()->isLoading(); }, 120000), "the end of the update");

        // A failed update, as the window reports it.
        laterService.setFaults({tessaly::sampleservice::Fault{tessaly::sampleservice::Fault::Kind::Status, 0, 503}});
        controller->updateStatus()->startUpdate();
        // The list as it settles once the search after the update has finished: the update's end
        // starts a run, and on a busy machine that run may still be going when the rows show rates.
        const auto settled = [&] {
            const auto &rows = controller->areas()->rows();
            return !controller->updateStatus()->isLoading() && controller->searchUseCase()->runsInFlight() == 0 &&
                   !controller->title().isEmpty() && !rows.empty() && rows.front().lastWeekCaseRate.has_value();
        };
        require(waitFor([&] { return settled() && !controller->updateStatus()->message().isEmpty(); }, 60000),
                "the failure message");
        shoot(folder, QStringLiteral("07-update-failed.png"));

        // An update stopped at its page limit: three days again, in pages of 30 lines.
        laterService.setFaults({});
        laterService.setPageSize(30);
        const auto &dates = laterService.world().dates();
        tessaly.services().updater().setNewestCasesDate(dates[dates.size() - 4]);
        controller->updateStatus()->startUpdate();
        require(waitFor([&] { return settled() && controller->updateStatus()->messageAction() == "Continue"; }, 120000),
                "the more-data message");
        shoot(folder, QStringLiteral("09-more-data-waiting.png"));
    }
    shootFileImportScreens(folder, service);
    return EXIT_SUCCESS;
}
