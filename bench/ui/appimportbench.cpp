// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The whole application against the importer's anchor, in one run: the real tessaly program is
// started offscreen with fresh data and settings folders against the sample service on loopback
// (pages of 20,000 lines) and timed from launch to its own log line that ends the first update
// ("Data import complete. Count: 0", the page past the last); then, in the same process, the anchor
// loop (a plain SQLite upsert loop) runs over the same records. Prints records per second of both and
// their ratio (the target is at least 0.9).
//
// It also reads the program's resident memory: its peak during the import and its size once it
// has settled afterwards, against the program started on an empty store (its update refused at
// once) and left to settle. Each run prints the machine's load averages at its start.
//
// Usage: bench_ui_appimport [--runs N] [--app PATH]

#include "bench/anchor/anchorloop.h"
#include "store/container.h"
#include "store/schema.h"
#include "tools/sampleservice/sampleservice.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

using namespace tessaly;
using Clock = std::chrono::steady_clock;

namespace {

constexpr std::size_t kPageLines = 20000;
const QByteArray kEndLine = "Data import complete. Count: 0";

std::string loadAverages()
{
    std::ifstream file("/proc/loadavg");
    std::string one, five, fifteen;
    file >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

// A field of /proc/PID/status in KiB ("VmRSS", "VmHWM"), or -1.
long statusKiB(qint64 pid, const char *field)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    const std::string prefix = std::string(field) + ":";
    for (std::string line; std::getline(status, line);)
        if (line.rfind(prefix, 0) == 0)
            return std::strtol(line.c_str() + prefix.size(), nullptr, 10);
    return -1;
}

// User and system CPU time of a process so far, in clock ticks.
long long cpuTicks(qint64 pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // Fields after the command name, which is in parentheses and may hold spaces.
    const auto close = text.rfind(')');
    if (close == std::string::npos)
        return -1;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14)
            utime = std::stoll(field);
        if (i == 15)
            stime = std::stoll(field);
    }
    return utime + stime;
}

void spinFor(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// Waits until the process has used less than two ticks of CPU in a second (it has settled), at
// most `limitMs`.
void waitUntilSettled(qint64 pid, int limitMs)
{
    QElapsedTimer waited;
    waited.start();
    long long before = cpuTicks(pid);
    while (waited.elapsed() < limitMs) {
        spinFor(1000);
        const long long now = cpuTicks(pid);
        if (now - before < 2)
            return;
        before = now;
    }
}

// Fresh data, settings and runtime folders, with the settings pointing at `endpoint`.
struct Home {
    QTemporaryDir dir;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();

    explicit Home(const std::string &endpoint)
    {
        const QDir root(dir.path());
        root.mkpath(QStringLiteral("config/Tessaly"));
        root.mkpath(QStringLiteral("data"));
        root.mkpath(QStringLiteral("runtime"));
        QFile::setPermissions(root.filePath(QStringLiteral("runtime")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QFile config(root.filePath(QStringLiteral("config/Tessaly/Tessaly.conf")));
        if (!config.open(QIODevice::WriteOnly))
            std::exit(EXIT_FAILURE);
        config.write(QStringLiteral("[General]\ncaseDataEndpoint=%1\n").arg(QString::fromStdString(endpoint)).toUtf8());
        config.close();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), root.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), root.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), root.filePath(QStringLiteral("runtime")));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    }

    // The program's store, wherever under the data folder the platform puts it; empty if none.
    std::string storeFile() const
    {
        QDirIterator files(QDir(dir.path()).filePath(QStringLiteral("data")), {QStringLiteral("Tessaly.sqlite")},
                           QDir::Files, QDirIterator::Subdirectories);
        return files.hasNext() ? files.next().toStdString() : std::string();
    }
};

// Ends the program as a user's quit would, and waits for it.
void quit(QProcess &app)
{
    ::kill(pid_t(app.processId()), SIGTERM);
    if (!app.waitForFinished(60000)) {
        app.kill();
        app.waitForFinished();
    }
}

struct AppFigures {
    double seconds = 0;     // launch to the end of the first update
    long peakDuringKiB = 0; // peak resident size up to then
    long settledKiB = 0;    // resident size once settled afterwards
    long peakAfterKiB = 0;  // peak resident size up to then
    std::size_t stored = 0; // case records in the store afterwards
};

AppFigures runImport(const QString &program, const std::string &endpoint)
{
    Home home(endpoint);
    QProcess app;
    app.setProcessEnvironment(home.environment);
    app.setProcessChannelMode(QProcess::SeparateChannels);
    AppFigures figures;
    QEventLoop loop;
    Clock::time_point launched;
    std::optional<Clock::time_point> ended;
    QObject::connect(&app, &QProcess::readyReadStandardOutput, &loop, [&] {
        while (app.canReadLine()) {
            const QByteArray line = app.readLine().trimmed();
            if (!ended && line == kEndLine) {
                ended = Clock::now();
                loop.quit();
            }
        }
    });
    QObject::connect(&app, &QProcess::finished, &loop, &QEventLoop::quit);
    launched = Clock::now();
    app.start(program, {});
    loop.exec();
    if (!ended) {
        std::fprintf(stderr, "%s ended before its update did:\n%s\n", qPrintable(program),
                     app.readAllStandardError().constData());
        std::exit(EXIT_FAILURE);
    }
    figures.seconds = std::chrono::duration<double>(*ended - launched).count();
    figures.peakDuringKiB = statusKiB(app.processId(), "VmHWM");
    // The list and the map compute once more after the update; memory is read when that is done.
    waitUntilSettled(app.processId(), 60000);
    figures.settledKiB = statusKiB(app.processId(), "VmRSS");
    figures.peakAfterKiB = statusKiB(app.processId(), "VmHWM");
    quit(app);
    const std::string storeFile = home.storeFile();
    if (!storeFile.empty())
        figures.stored = store::Container::open(storeFile)->toolContext().count<store::AreaAgeDateCases>();
    return figures;
}

// The program on an empty store whose update is refused at once (nothing listens at the
// endpoint), once it has settled: resident size and peak.
std::pair<long, long> runIdle(const QString &program)
{
    Home home("http://127.0.0.1:9");
    QProcess app;
    app.setProcessEnvironment(home.environment);
    app.start(program, {});
    if (!app.waitForStarted(60000))
        std::exit(EXIT_FAILURE);
    spinFor(2000);
    waitUntilSettled(app.processId(), 60000);
    const std::pair<long, long> figures{statusKiB(app.processId(), "VmRSS"), statusKiB(app.processId(), "VmHWM")};
    quit(app);
    return figures;
}

double mib(long kib)
{
    return double(kib) / 1024.0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QString program = QStringLiteral(TESSALY_APP_PROGRAM);
    int runs = 3;
    const QStringList arguments = application.arguments();
    for (qsizetype i = 1; i + 1 < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("--runs"))
            runs = std::max(1, arguments[i + 1].toInt());
        else if (arguments[i] == QLatin1String("--app"))
            program = arguments[i + 1];
    }

    sampleservice::ServiceOptions options;
    options.pageSize = kPageLines;
    sampleservice::SampleService service(options);
    service.start();
    const sampleservice::World &world = service.world();
    const auto records = bench::allRecords(world);
    std::printf("%s against the sample service: %zu lines in pages of %zu, %zu records\n", qPrintable(program),
                world.rowCount(), kPageLines, records.size());

    bool ok = true;
    for (int run = 1; run <= runs; ++run) {
        std::printf("\nrun %d, load averages %s\n", run, loadAverages().c_str());
        std::fflush(stdout);
        const auto idle = runIdle(program);
        const AppFigures app = runImport(program, service.endpoint());
        // The machine may be busier at one time than another: the anchor runs twice and keeps its
        // better rate, which can only lower the ratio.
        QTemporaryDir anchorDir;
        bench::AnchorFigures anchor;
        for (const char *name : {"/anchor1.sqlite", "/anchor2.sqlite"}) {
            const auto figures = bench::anchorLoop((anchorDir.path() + name).toStdString(), world, records);
            if (figures.recordsPerSecond > anchor.recordsPerSecond)
                anchor = figures;
        }
        const double appRate = double(records.size()) / app.seconds;
        std::printf("app, launch to end of first import: %6.2f s, %8.0f records/s (%zu records stored of %zu)\n",
                    app.seconds, appRate, app.stored, records.size());
        std::printf("anchor loop:                        %6.2f s, %8.0f records/s (best of two)\n", anchor.seconds,
                    anchor.recordsPerSecond);
        std::printf("ratio app/anchor: %.2f (target >= 0.90)\n", appRate / anchor.recordsPerSecond);
        std::printf("resident memory: idle on an empty store %.1f MiB (peak %.1f); import peak %.1f MiB, settled "
                    "after %.1f MiB (peak %.1f)\n",
                    mib(idle.first), mib(idle.second), mib(app.peakDuringKiB), mib(app.settledKiB),
                    mib(app.peakAfterKiB));
        std::printf("ratio peak during and after the import / idle: %.2f (target <= 1.50)\n",
                    double(std::max(app.peakDuringKiB, app.peakAfterKiB)) / double(idle.first));
        std::fflush(stdout);
        ok = ok && app.stored == records.size();
    }
    return ok ? EXIT_SUCCESS : EXIT_FAILURE;
}
