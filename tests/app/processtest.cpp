// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Runs the real program binary: how it fails when the store cannot be opened, and that it starts
// offscreen and quits cleanly when asked to.

#include "import/dataupdater.h"
#include "store/container.h"
#include "support/storesupport.h"
#include "tools/sampleservice/sampleservice.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRect>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <map>
#include <sstream>
#include <tuple>

#include <unistd.h>

namespace {

struct Run {
    int exitCode = -1;
    QProcess::ExitStatus status = QProcess::CrashExit;
    QString standardError;
};

QProcessEnvironment environmentFor(const QString &home, const QString &endpoint = "http://127.0.0.1:9")
{
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_DATA_HOME", home + "/data");
    env.insert("XDG_CONFIG_HOME", home + "/config");
    env.insert("XDG_CACHE_HOME", home + "/cache");
    // Nothing answers here, so the first update fails quickly and quietly.
    QDir(home).mkpath("config/Tessaly");
    QFile settings(home + "/config/Tessaly/Tessaly.conf");
    if (settings.open(QIODevice::WriteOnly))
        settings.write("[General]\ncaseDataEndpoint=" + endpoint.toUtf8() + "\n");
    return env;
}

QString storeFolder(const QString &home)
{
    return home + "/data/Tessaly/Tessaly";
}

// Starts the program in `process` with `environment`; false unless it starts and then writes
// `text` to its standard output within `timeoutMs`.
bool startUntilOutput(QProcess &process, const QProcessEnvironment &environment, const QByteArray &text, int timeoutMs)
{
    process.setProcessEnvironment(environment);
    process.start(TESSALY_APP_BINARY, {});
    if (!process.waitForStarted())
        return false;
    QByteArray output;
    return QTest::qWaitFor([&] { return (output += process.readAllStandardOutput()).contains(text); }, timeoutMs);
}

Run runToEnd(const QString &home)
{
    QProcess process;
    process.setProcessEnvironment(environmentFor(home));
    process.start(TESSALY_APP_BINARY, {});
    Run run;
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.exitCode = process.exitCode();
    run.status = process.exitStatus();
    run.standardError = QString::fromUtf8(process.readAllStandardError());
    return run;
}

} // namespace

class ProcessTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void unusableStoreStopsTheProgram_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("data folder is a file") << "folder-is-file";
    }

    void unusableStoreStopsTheProgram()
    {
        QFETCH(QString, damage);
        QTemporaryDir home;
        const QString folder = storeFolder(home.path());
        if (damage == "folder-is-file") {
            QDir().mkpath(QFileInfo(folder).path());
            QFile file(folder);
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else if (damage == "not-a-database") {
            QDir().mkpath(folder);
            QFile file(folder + "/Tessaly.sqlite");
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(8192, 'z'));
        }

        const Run run = runToEnd(home.path());
        QCOMPARE(run.status, QProcess::NormalExit);
        QVERIFY2(run.exitCode != 0, "the program went on without a store");
        QVERIFY2(run.standardError.contains("Unresolved error "), qPrintable(run.standardError));
        const QString line = run.standardError.mid(run.standardError.indexOf("Unresolved error "));
        QVERIFY2(line.contains(", {"), qPrintable(line)); // description, then its details
    }

    void damagedStoreOffersToMoveItAside_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("not a database") << "not-a-database";
        // Found by the first read of a table, once the window is open.
        QTest::newRow("damaged pages") << "damaged-pages";
    }

    // The program says what is wrong and offers, in a window, to move the file aside; asked to
    // quit instead, it leaves the file as it was.
    void damagedStoreOffersToMoveItAside()
    {
        QFETCH(QString, damage);
        QTemporaryDir home;
        const QString folder = storeFolder(home.path());
        QDir().mkpath(folder);
        if (damage == "not-a-database") {
            QFile file(folder + "/Tessaly.sqlite");
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(8192, 'z'));
        } else {
            QVERIFY(tessaly::test::writeStoreWithDamagedPages((folder + "/Tessaly.sqlite").toStdString()));
        }
        QByteArray bytes;
        {
            QFile file(folder + "/Tessaly.sqlite");
            QVERIFY(file.open(QIODevice::ReadOnly));
            bytes = file.readAll();
        }
        QProcess process;
        process.setProcessEnvironment(environmentFor(home.path()));
        process.start(TESSALY_APP_BINARY, {});
        QVERIFY(process.waitForStarted());
        QByteArray errors;
        QTRY_VERIFY_WITH_TIMEOUT((errors += process.readAllStandardError()).contains("Unresolved error "), 30000);
        QVERIFY2(errors.contains(", {"), errors.constData());
        QCOMPARE(process.state(), QProcess::Running); // the window waits for the user's choice
        process.terminate();
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QVERIFY(process.exitCode() != 0);
        QFile file(folder + "/Tessaly.sqlite");
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll() == bytes);
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{"Tessaly.sqlite"});
    }

    // A second start on the same store asks the running one to raise its window and ends without
    // touching the store; the first one goes on.
    void aSecondStartRaisesTheFirstWindow()
    {
        QTemporaryDir home;
        const QProcessEnvironment env = environmentFor(home.path());
        QProcess first;
        QVERIFY2(startUntilOutput(first, env, "Requesting page 1- ", 30000), "the program never started an update");

        QProcess second;
        second.setProcessEnvironment(env);
        second.start(TESSALY_APP_BINARY, {});
        QVERIFY(second.waitForFinished(30000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        const QByteArray said = second.readAllStandardError();
        QVERIFY2(said.contains("Tessaly is already running"), said.constData());
        QVERIFY2(!second.readAllStandardOutput().contains("Requesting page"), "the second start updated the store");

        QCOMPARE(first.state(), QProcess::Running);
        first.terminate();
        QVERIFY(first.waitForFinished(30000));
        QCOMPARE(first.exitCode(), 0);
        // The lock goes with the first instance: a new start is the only one again.
        QProcess third;
        QVERIFY2(startUntilOutput(third, env, "Requesting page 1- ", 30000), "a start after the first ended failed");
        third.terminate();
        QVERIFY(third.waitForFinished(30000));
    }

    // Killed in the middle of an import, the program leaves a store that opens, and the next
    // update stores everything the service has, as if nothing had happened.
    void killedDuringAnImportTheStoreOpensAndTheNextUpdateConverges()
    {
        using namespace tessaly;
        sampleservice::ServiceOptions options;
        options.world = {.seed = 11, .firstDate = "2021-06-01", .lastDate = "2021-08-04", .areaCount = 40};
        options.pageSize = 200;
        options.faults = {sampleservice::Fault{sampleservice::Fault::Kind::Slow, 0}};
        options.slowPause = std::chrono::milliseconds(5);
        sampleservice::SampleService service(options);
        service.start();

        QTemporaryDir home;
        QProcess process;
        QVERIFY2(startUntilOutput(process, environmentFor(home.path(), QString::fromStdString(service.endpoint())),
                                  "Requesting page 3- ", 60000),
                 "the program never asked for page 3");
        process.kill();
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitStatus(), QProcess::CrashExit);

        const auto file = std::filesystem::path(storeFolder(home.path()).toStdString()) / "Tessaly.sqlite";
        std::shared_ptr<store::Container> container;
        try {
            container = store::Container::open(file);
        } catch (const store::StoreError &error) {
            QFAIL(error.what());
        }
        const std::size_t storedBefore = container->toolContext().fetch<store::AreaAgeDateCases>().size();

        service.setFaults({});
        std::ostringstream log;
        importer::DataUpdater updater(store::StoreHandle(container),
                                      {home.path() + "/config/Tessaly/Tessaly.conf", {}, &log});
        const importer::UpdateOutcome outcome = updater.runUpdate();
        QVERIFY2(!outcome.error, importer::describe(outcome.error).c_str());

        using Key = std::tuple<std::string, std::string, std::string>;
        std::map<Key, int> expected, stored;
        const sampleservice::World &world = service.world();
        for (std::size_t d = 0; d < world.dates().size(); ++d)
            for (std::size_t a = 0; a < world.areas().size(); ++a)
                for (const std::string &label : sampleservice::World::caseLabels())
                    expected[{world.dates()[d], world.areas()[a].code, label}] = world.cases(a, d, label);
        for (const auto &r : container->toolContext().fetch<store::AreaAgeDateCases>())
            stored[{r.date, r.areaCode, r.age}] = r.cases;
        QVERIFY2(storedBefore < expected.size(), "the program was killed after the import had ended");
        QVERIFY(stored == expected);
        QCOMPARE(updater.newestCasesDate(), std::optional<std::string>(world.dates().back()));
    }

    // Asked to quit while a slow page is arriving, the program stops the update (the transfer is
    // aborted, not waited for) and ends, leaving a store that opens. The page's rows come one every
    // 400 ms, so the rest of it would take minutes: ending within the wait below means the
    // transfer was not waited for, however busy the machine.
    void terminatedDuringASlowImportEndsWithoutWaitingForThePage()
    {
        using namespace tessaly;
        sampleservice::ServiceOptions options;
        options.world = {.seed = 5, .firstDate = "2021-06-01", .lastDate = "2021-08-04", .areaCount = 40};
        options.pageSize = 400;
        options.faults = {sampleservice::Fault{sampleservice::Fault::Kind::Slow, 0}};
        // Long pauses: the transfer spends its time waiting for the next piece.
        options.slowPause = std::chrono::milliseconds(400);
        sampleservice::SampleService service(options);
        service.start();

        QTemporaryDir home;
        QProcess process;
        QVERIFY2(startUntilOutput(process, environmentFor(home.path(), QString::fromStdString(service.endpoint())),
                                  "Requesting page 1- ", 60000),
                 "the program never asked for page 1");
        // Some rows have arrived, so the update is inside the transfer.
        QTRY_VERIFY_WITH_TIMEOUT(service.requests().size() >= 1, 10000);
        process.terminate();
        QVERIFY2(process.waitForFinished(30000), "the program waited for the slow page");
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);

        const auto file = std::filesystem::path(storeFolder(home.path()).toStdString()) / "Tessaly.sqlite";
        try {
            auto container = store::Container::open(file);
            container->toolContext().count<store::AreaAgeDateCases>();
        } catch (const store::StoreError &error) {
            QFAIL(error.what());
        }
    }

    void startsOffscreenAndQuitsCleanlyWhenAsked()
    {
        QTemporaryDir home;
        QProcess process;
        // The list screen starts the first update once the window has drawn it: the window is shown.
        QVERIFY2(startUntilOutput(process, environmentFor(home.path()), "Requesting page 1- ", 30000),
                 "the program never started an update");
        // The store was opened before the window existed.
        QVERIFY(QFile::exists(storeFolder(home.path()) + "/Tessaly.sqlite"));
        QCOMPARE(process.state(), QProcess::Running);
        process.terminate();
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
    }

    // The window opens where it was, moved onto the screen there is now, and that placement is
    // what the program keeps when it quits. The offscreen screen is 800 x 800 at 0,0.
    void keepsTheWindowPlacementOnAVisibleScreen()
    {
        QTemporaryDir home;
        QProcessEnvironment env = environmentFor(home.path());
        const QString settingsFile = home.path() + "/config/Tessaly/Tessaly.conf";
        {
            QFile settings(settingsFile);
            QVERIFY(settings.open(QIODevice::Append));
            settings.write("\n[window]\ngeometry=@Rect(3000 2000 700 500)\nmaximized=false\n");
        }
        QProcess process;
        QVERIFY2(startUntilOutput(process, env, "Requesting page 1- ", 30000), "the program never started an update");
        process.terminate();
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitCode(), 0);

        QSettings settings(settingsFile, QSettings::IniFormat);
        QCOMPARE(settings.value("window/geometry").toRect(), QRect(100, 300, 700, 500));
        QCOMPARE(settings.value("window/maximized").toBool(), false);
        // The rest of the settings are still there.
        QCOMPARE(settings.value("caseDataEndpoint").toString(), QString("http://127.0.0.1:9"));
    }
};

QTEST_GUILESS_MAIN(ProcessTest)
#include "processtest.moc"
