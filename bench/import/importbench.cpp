// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Full import of the sample world (315 areas, 2020-03-01 to 2021-08-04, pages of 6,000 lines) from
// the sample service on loopback into a fresh store. Prints records per second, the peak resident
// memory above the idle process during the import, the store's bytes per record and the size of its
// write-ahead log afterwards, and, measured in the same run on the same records, the rate and bytes
// per record of the anchor: a plain SQLite upsert loop.
// Then the same pages saved to files, plain and each gzip-compressed, imported from disk into fresh
// stores: records per second of each against the download over loopback and the anchor.
// With --long-history: the default history against a long one (to 2023-12-31), records per second
// and peak memory of each, in one run.

#include "bench/anchor/anchorloop.h"
#include "import/dataupdater.h"
#include "store/container.h"
#include "store/schema.h"
#include "tools/sampleservice/sampleservice.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>

#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace tessaly;
using tessaly::bench::allRecords;
using tessaly::bench::kAnchorCommitRows;
using Clock = std::chrono::steady_clock;

namespace {

double threadCpuSeconds()
{
    timespec cpu{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu);
    return double(cpu.tv_sec) + double(cpu.tv_nsec) / 1e9;
}

// A field of /proc/self/status in KiB ("VmRSS", "VmHWM").
long statusKiB(const char *field)
{
    std::ifstream status("/proc/self/status");
    const std::string prefix = std::string(field) + ":";
    for (std::string line; std::getline(status, line);)
        if (line.rfind(prefix, 0) == 0)
            return std::strtol(line.c_str() + prefix.size(), nullptr, 10);
    return -1;
}

// Starts the peak resident size afresh (VmHWM), so the peak seen later belongs to what follows.
void resetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

struct ImportFigures {
    bool ok = false;
    std::size_t lines = 0;
    std::size_t stored = 0;
    std::size_t expected = 0;
    double seconds = 0;
    double workerCpuSeconds = 0; // CPU time of the thread that ran the update
    long peakAboveIdleKiB = 0;
    long idleKiB = 0;
    std::uintmax_t storeBytes = 0;
    std::uintmax_t logBytes = 0;
    double rate() const { return double(stored) / seconds; }
    double bytesPerRecord() const { return double(storeBytes) / double(stored); }
};

// One full first update from the sample service into a fresh store.
ImportFigures fullImport(const QString &folder, const sampleservice::ServiceOptions &options,
                         sampleservice::World *worldCopy = nullptr)
{
    sampleservice::SampleService service(options);
    service.start();
    const sampleservice::World &world = service.world();
    if (worldCopy)
        *worldCopy = world;

    const std::string storeFile = (folder + "/import.sqlite").toStdString();
    ImportFigures figures;
    {
        const store::StoreHandle controller(store::Container::open(storeFile));
        std::ostringstream log;
        importer::DataUpdater updater(controller, {folder + "/settings.ini", {}, &log});
        updater.setCaseDataEndpoint(service.endpoint());

        figures.idleKiB = statusKiB("VmRSS");
        resetPeak();
        std::exception_ptr error;
        QEventLoop loop;
        const auto start = Clock::now();
        std::thread worker([&] {
            try {
                updater.update();
            } catch (...) {
                error = std::current_exception();
            }
            figures.workerCpuSeconds = threadCpuSeconds();
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        });
        // The main thread serves the progress changes and the store's resets meanwhile.
        loop.exec();
        worker.join();
        figures.seconds = std::chrono::duration<double>(Clock::now() - start).count();
        figures.peakAboveIdleKiB = statusKiB("VmHWM") - figures.idleKiB;
        QCoreApplication::processEvents();
        if (error) {
            std::fprintf(stderr, "import failed: %s\n", importer::describe(error).c_str());
            return figures;
        }
        std::error_code ec;
        figures.logBytes = std::filesystem::file_size(storeFile + "-wal", ec);
        if (ec)
            figures.logBytes = 0;
        figures.storeBytes = std::filesystem::file_size(storeFile);
        figures.stored = controller.container()->toolContext().count<store::AreaAgeDateCases>();
    }
    figures.lines = world.rowCount();
    figures.expected = world.rowCount() * sampleservice::World::caseLabels().size();
    figures.ok = figures.stored == figures.expected;
    service.stop();
    return figures;
}

// The pages the service serves (until its first page without rows), saved to `folder`, plain or each
// compressed with gzip at its default level, as a user's saved downloads would be.
std::vector<std::filesystem::path> savePages(const sampleservice::SampleService &service, const std::string &folder,
                                             bool compress)
{
    std::vector<std::filesystem::path> files;
    for (int page = 1;; ++page) {
        const std::string body = service.pageBody("", page);
        if (body.find('\n') + 1 >= body.size())
            break;
        const std::string name = folder + "/page-" + std::to_string(page) + (compress ? ".csv.gz" : ".csv");
        if (compress) {
            gzFile out = gzopen(name.c_str(), "wb6");
            if (!out || gzwrite(out, body.data(), unsigned(body.size())) != int(body.size()) || gzclose(out) != Z_OK)
                std::abort();
        } else {
            std::ofstream(name, std::ios::binary) << body;
        }
        files.emplace_back(name);
    }
    return files;
}

// One import of saved files into a fresh store, on a thread of its own while the main thread serves
// the progress changes and resets, as in the window.
ImportFigures fileImport(const QString &folder, const std::vector<std::filesystem::path> &files, std::size_t expected)
{
    const std::string storeFile = (folder + "/files.sqlite").toStdString();
    ImportFigures figures;
    const store::StoreHandle controller(store::Container::open(storeFile));
    std::ostringstream log;
    importer::DataUpdater updater(controller, {folder + "/settings-files.ini", {}, &log});
    QEventLoop loop;
    importer::FileImportOutcome outcome;
    const auto start = Clock::now();
    std::thread worker([&] {
        outcome = updater.runFileImport(files);
        figures.workerCpuSeconds = threadCpuSeconds();
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    worker.join();
    figures.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    QCoreApplication::processEvents();
    if (outcome.error) {
        std::fprintf(stderr, "file import failed: %s\n", importer::describe(outcome.error).c_str());
        return figures;
    }
    for (const auto &file : outcome.files)
        figures.lines += file.rows;
    figures.stored = controller.container()->toolContext().count<store::AreaAgeDateCases>();
    figures.expected = expected;
    figures.ok = figures.stored == expected;
    return figures;
}

double mib(long kib)
{
    return double(kib) / 1024.0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const bool longHistory = app.arguments().contains("--long-history");

    if (longHistory) {
        // The default history and the long one (to the end of 2023, about 9.7 million records), with
        // pages large enough that one update of at most 29 pages takes the long one whole.
        sampleservice::ServiceOptions shortOptions;
        shortOptions.pageSize = 16000;
        sampleservice::ServiceOptions longOptions = shortOptions;
        longOptions.world.lastDate = "2023-12-31";
        QTemporaryDir shortDir, longDir;
        const ImportFigures base = fullImport(shortDir.path(), shortOptions);
        const ImportFigures big = fullImport(longDir.path(), longOptions);
        std::printf("pages of %zu lines\n", shortOptions.pageSize);
        std::printf("default history: %zu records stored of %zu, %.1f s, %.0f records/s, peak %.1f MiB above idle\n",
                    base.stored, base.expected, base.seconds, base.rate(), mib(base.peakAboveIdleKiB));
        std::printf("long history:    %zu records stored of %zu, %.1f s, %.0f records/s, peak %.1f MiB above idle\n",
                    big.stored, big.expected, big.seconds, big.rate(), mib(big.peakAboveIdleKiB));
        std::printf("ratio long/default records/s: %.2f (target >= 0.90)\n", big.rate() / base.rate());
        std::printf("ratio long/default peak memory: %.2f (target <= 1.10)\n",
                    double(big.peakAboveIdleKiB) / double(base.peakAboveIdleKiB));
        std::printf("bytes per record: default %.1f, long %.1f; log after the import: %.1f MiB\n",
                    base.bytesPerRecord(), big.bytesPerRecord(), double(big.logBytes) / 1048576.0);
        return base.ok && big.ok ? EXIT_SUCCESS : EXIT_FAILURE;
    }

    sampleservice::ServiceOptions options;
    options.pageSize = 6000;
    QTemporaryDir dir;
    sampleservice::World world;
    const ImportFigures figures = fullImport(dir.path(), options, &world);
    if (figures.stored == 0)
        return EXIT_FAILURE;

    // The machine may be busier at one time than another: the anchor runs twice and keeps its better
    // rate, which can only lower the ratio.
    const auto records = allRecords(world);
    double anchorRate = 0;
    std::uintmax_t anchorBytes = 0;
    double anchorCpu = 0;
    for (const char *name : {"/anchor1.sqlite", "/anchor2.sqlite"}) {
        const auto anchor = bench::anchorLoop((dir.path() + name).toStdString(), world, records);
        anchorBytes = anchor.fileBytes;
        if (anchor.recordsPerSecond > anchorRate) {
            anchorRate = anchor.recordsPerSecond;
            anchorCpu = anchor.cpuSeconds;
        }
    }

    std::printf("lines: %zu, records stored: %zu of %zu, pages of %zu lines\n", figures.lines, figures.stored,
                figures.expected, options.pageSize);
    std::printf("full import:  %.1f s, %.0f records/s (CPU time of the updating thread %.1f s)\n", figures.seconds,
                figures.rate(), figures.workerCpuSeconds);
    std::printf("anchor loop:  %.1f s, %.0f records/s (best of two runs; commit every %zu rows; CPU time %.1f s)\n",
                double(records.size()) / anchorRate, anchorRate, kAnchorCommitRows, anchorCpu);
    std::printf("ratio import/anchor: %.2f (target >= 1.0)\n", figures.rate() / anchorRate);
    std::printf("bytes per record: store %.1f (target <= 40), anchor %.1f\n", figures.bytesPerRecord(),
                double(anchorBytes) / double(records.size()));
    std::printf("write-ahead log after the import: %.2f MiB\n", double(figures.logBytes) / 1048576.0);
    std::printf("peak resident memory above idle during the import: %.1f MiB (target <= 64 MiB; idle %.1f MiB)\n",
                mib(figures.peakAboveIdleKiB), mib(figures.idleKiB));

    // The same pages from files. Saving and compressing them happens before any clock starts.
    const sampleservice::SampleService pages(options);
    QTemporaryDir plainDir, gzipDir;
    const auto plainFiles = savePages(pages, plainDir.path().toStdString(), false);
    const auto gzipFiles = savePages(pages, gzipDir.path().toStdString(), true);
    std::uintmax_t plainBytes = 0, gzipBytes = 0;
    for (const auto &f : plainFiles)
        plainBytes += std::filesystem::file_size(f);
    for (const auto &f : gzipFiles)
        gzipBytes += std::filesystem::file_size(f);
    const ImportFigures plain = fileImport(plainDir.path(), plainFiles, figures.expected);
    const ImportFigures gzip = fileImport(gzipDir.path(), gzipFiles, figures.expected);
    std::printf("files: %zu pages, %.1f MiB plain, %.1f MiB gzip\n", plainFiles.size(), double(plainBytes) / 1048576.0,
                double(gzipBytes) / 1048576.0);
    std::printf("plain files:  %.1f s, %.0f records/s, %zu records stored of %zu (CPU time %.1f s)\n", plain.seconds,
                plain.rate(), plain.stored, plain.expected, plain.workerCpuSeconds);
    std::printf("gzip files:   %.1f s, %.0f records/s, %zu records stored of %zu (CPU time %.1f s)\n", gzip.seconds,
                gzip.rate(), gzip.stored, gzip.expected, gzip.workerCpuSeconds);
    std::printf("ratio plain files/loopback HTTP: %.2f (target >= 1.0)\n", plain.rate() / figures.rate());
    std::printf("ratio gzip/plain files: %.2f (target >= 0.8)\n", gzip.rate() / plain.rate());
    std::printf("ratio plain files/anchor: %.2f, gzip files/anchor: %.2f\n", plain.rate() / anchorRate,
                gzip.rate() / anchorRate);
    return figures.ok && plain.ok && gzip.ok ? EXIT_SUCCESS : EXIT_FAILURE;
}
