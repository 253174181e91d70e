// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Time from starting the process to the first rendered frame of the area list, against the same
// for a program that opens an empty Qt Quick Controls window (bench_ui_emptywindow), both started
// the same way in the same run. The store holds the sample world's data from an earlier start, as
// on a user's second start. Prints the medians and the ratio (the target is at most 1.5), and the
// same for the first frame that shows the filled area list.
//
// The benchmark runs itself as a child process: "app" is one start of the application, timed to
// its first frame; "filled" is one start timed to the first frame whose area list has rows;
// "prepare" fills the store once from the sample service and waits for the index the app builds
// after a complete update, as a store is once the app has run to the end of its first update.
// The filled list is timed once more on the same store without that index: a first run quit
// before the index was made.

#include "app/tessalyapp.h"
#include "store/container.h"
#include "store/schema.h"
#include "tools/sampleservice/sampleservice.h"
#include "ui/arealistcontroller.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using Clock = std::chrono::steady_clock;

namespace {

constexpr int kStarts = 9;

long long nowNs()
{
    return static_cast<long long>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count());
}

// The child: starts the application as main() does. Prints the steady-clock time of the first
// frame (with `filled`, of the first frame that shows rows in the area list) and ends at once, or
// with `prepare`, waits for the first update and quits.
int runApp(int argc, char **argv, bool prepare, bool filled = false)
{
    tessaly::TessalyApp::setApplicationIdentity();
    QGuiApplication app(argc, argv);
    tessaly::TessalyApp::setUpLook();
    tessaly::TessalyApp tessaly(::tessaly::store::Container::open(::tessaly::store::Container::defaultLocation()));
    if (!tessaly.load())
        return EXIT_FAILURE;
    if (!prepare) {
        auto *rows = tessaly.window()->findChild<QQuickItem *>(QStringLiteral("areaListView"));
        if (filled && !rows)
            return EXIT_FAILURE;
        QObject::connect(tessaly.window(), &QQuickWindow::frameSwapped, tessaly.window(), [filled, rows] {
            // Frames are drawn on this thread: rows present now were laid out for this frame.
            if (filled && rows->property("count").toInt() == 0)
                return;
            std::printf("%lld\n", nowNs());
            std::fflush(stdout);
            std::_Exit(EXIT_SUCCESS);
        });
        return app.exec();
    }
    auto *list = tessaly.window()->findChild<QQuickItem *>(QStringLiteral("areaList"));
    auto *controller = list->property("controller").value<tessaly::ui::AreaListController *>();
    auto container = ::tessaly::store::Container::open(::tessaly::store::Container::defaultLocation(),
                                                       ::tessaly::store::Container::OpenMode::ReadOnly);
    QTimer indexWait;
    QObject::connect(&indexWait, &QTimer::timeout, &app, [&container] {
        if (container->hasCasesByBandIndex())
            QCoreApplication::exit(EXIT_SUCCESS);
    });
    QObject::connect(controller->updateStatus(), &tessaly::ui::UpdateStatus::finished, &app, [&indexWait](bool ok) {
        if (!ok)
            QCoreApplication::exit(EXIT_FAILURE);
        indexWait.start(100);
    });
    return app.exec();
}

// Removes the index the app builds after a complete update, and prints a time for start().
int dropIndex(int argc, char **argv)
{
    tessaly::TessalyApp::setApplicationIdentity();
    QCoreApplication app(argc, argv);
    sqlite3 *db = nullptr;
    const std::string path = ::tessaly::store::Container::defaultLocation().string();
    const std::string statement = std::string("DROP INDEX ") + ::tessaly::store::schema::kCasesByBandIndex;
    const bool dropped = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
                         sqlite3_exec(db, statement.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!dropped)
        std::fprintf(stderr, "%s\n", sqlite3_errmsg(db));
    sqlite3_close(db);
    std::printf("%lld\n", nowNs());
    return dropped ? EXIT_SUCCESS : EXIT_FAILURE;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "app" || mode == "prepare" || mode == "filled")
        return runApp(argc, argv, mode == "prepare", mode == "filled");
    if (mode == "dropindex")
        return dropIndex(argc, argv);

    QCoreApplication app(argc, argv);
    const QString emptyWindow = QCoreApplication::applicationDirPath() + QStringLiteral("/bench_ui_emptywindow");
    QTemporaryDir home;
    tessaly::sampleservice::SampleService service;
    service.start();
    const QDir dir(home.path());
    dir.mkpath(QStringLiteral("config/Tessaly"));
    dir.mkpath(QStringLiteral("data"));
    dir.mkpath(QStringLiteral("runtime"));
    QFile::setPermissions(dir.filePath(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QFile config(dir.filePath(QStringLiteral("config/Tessaly/Tessaly.conf")));
    if (!config.open(QIODevice::WriteOnly))
        return EXIT_FAILURE;
    config.write(
        QStringLiteral("[General]\ncaseDataEndpoint=%1\n").arg(QString::fromStdString(service.endpoint())).toUtf8());
    config.close();

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.filePath(QStringLiteral("runtime")));
    if (!environment.contains(QStringLiteral("QT_QPA_PLATFORM")))
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    // Milliseconds from just before the process is started to its first frame.
    const auto start = [&](const QString &program, const QStringList &arguments) -> double {
        QProcess child;
        child.setProcessEnvironment(environment);
        const long long started = nowNs();
        child.start(program, arguments);
        if (!child.waitForFinished(600000) || child.exitCode() != 0) {
            std::fprintf(stderr, "%s %s failed:\n%s\n", qPrintable(program), qPrintable(arguments.join(' ')),
                         child.readAllStandardError().constData());
            std::exit(EXIT_FAILURE);
        }
        // The last line is the time; the importer may have logged before it.
        const QList<QByteArray> lines = child.readAllStandardOutput().trimmed().split('\n');
        return double(lines.last().toLongLong() - started) / 1e6;
    };
    const QString self = QCoreApplication::applicationFilePath();

    std::printf("Filling the store from the sample service...\n");
    std::fflush(stdout);
    start(self, {QStringLiteral("prepare")});

    std::vector<double> empty, list, filledList;
    start(emptyWindow, {}); // warm the file cache for both
    start(self, {QStringLiteral("app")});
    for (int i = 0; i < kStarts; ++i) {
        empty.push_back(start(emptyWindow, {}));
        list.push_back(start(self, {QStringLiteral("app")}));
        filledList.push_back(start(self, {QStringLiteral("filled")}));
    }
    // The same store as a first run cut short leaves it: without the index.
    start(self, {QStringLiteral("dropindex")});
    std::vector<double> withoutIndex;
    for (int i = 0; i < kStarts; ++i)
        withoutIndex.push_back(start(self, {QStringLiteral("filled")}));
    const double emptyMs = median(empty);
    const double listMs = median(list);
    const double filledMs = median(filledList);
    std::printf("start to first frame, empty QML window:         %7.1f ms (median of %d starts)\n", emptyMs, kStarts);
    std::printf("start to first frame, area list:                %7.1f ms (median of %d starts)\n", listMs, kStarts);
    std::printf("start to first frame with the filled area list: %7.1f ms (median of %d starts)\n", filledMs, kStarts);
    std::printf("the same without the index of rows by band:     %7.1f ms (median of %d starts)\n",
                median(withoutIndex), kStarts);
    std::printf("ratio area list / empty window: %.2f (target: at most 1.5)\n", listMs / emptyMs);
    std::printf("ratio filled area list / empty window: %.2f (target: at most 1.5)\n", filledMs / emptyMs);
    return EXIT_SUCCESS;
}
