// Runs the real program binary: how it fails when the store cannot be opened, and that it starts
// offscreen and quits cleanly when asked to.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRect>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace {

struct Run {
    int exitCode = -1;
    QProcess::ExitStatus status = QProcess::CrashExit;
    QString standardError;
};

QProcessEnvironment environmentFor(const QString &home)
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
        settings.write("[General]\ncaseDataEndpoint=http://127.0.0.1:9\n");
    return env;
}

QString storeFolder(const QString &home)
{
    return home + "/data/Tessaly/Tessaly";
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
        QTest::newRow("store file is not a database") << "not-a-database";
        QTest::newRow("folder is not writable") << "read-only-folder";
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
        } else {
            if (geteuid() == 0)
                QSKIP("root writes into read-only folders");
            QDir().mkpath(folder);
            QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        }

        const Run run = runToEnd(home.path());
        QCOMPARE(run.status, QProcess::NormalExit);
        QVERIFY2(run.exitCode != 0, "the program went on without a store");
        QVERIFY2(run.standardError.contains("Unresolved error "), qPrintable(run.standardError));
        const QString line = run.standardError.mid(run.standardError.indexOf("Unresolved error "));
        QVERIFY2(line.contains(", {"), qPrintable(line)); // description, then its details
    }

    void startsOffscreenAndQuitsCleanlyWhenAsked()
    {
        QTemporaryDir home;
        QProcess process;
        process.setProcessEnvironment(environmentFor(home.path()));
        process.start(TESSALY_APP_BINARY, {});
        QVERIFY(process.waitForStarted());
        // The store is opened before the window exists.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(storeFolder(home.path()) + "/Tessaly.sqlite"), 30000);
        // The list screen starts the first update once the window has drawn it: the window is shown.
        QByteArray output;
        QTRY_VERIFY_WITH_TIMEOUT((output += process.readAllStandardOutput()).contains("Requesting page 1- "), 30000);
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
        process.setProcessEnvironment(env);
        process.start(TESSALY_APP_BINARY, {});
        QVERIFY(process.waitForStarted());
        QByteArray output;
        QTRY_VERIFY_WITH_TIMEOUT((output += process.readAllStandardOutput()).contains("Requesting page 1- "), 30000);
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
