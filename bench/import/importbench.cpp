// Full import of the sample world (315 areas, 2020-03-01 to 2021-08-04, pages of 6,000 lines) from
// the sample service on loopback into a fresh store. Prints records per second, the peak resident
// memory above the idle process during the import, and, measured in the same run, the rate of a
// raw SQLite upsert loop writing the same records into the same schema.

#include "import/dataupdater.h"
#include "store/container.h"
#include "store/schema.h"
#include "tools/sampleservice/sampleservice.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace tessaly;
using Clock = std::chrono::steady_clock;

namespace {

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

struct CompactRecord {
    std::uint16_t area;
    std::uint16_t date;
    std::uint8_t label;
    std::int32_t cases;
};

// The records of every row in the order the pages deliver them, prepared before any clock starts.
std::vector<CompactRecord> allRecords(const sampleservice::World &world)
{
    const auto &labels = sampleservice::World::caseLabels();
    std::vector<CompactRecord> records;
    records.reserve(world.rowCount() * labels.size());
    for (std::size_t d = world.dates().size(); d-- > 0;)
        for (std::size_t a = 0; a < world.areas().size(); ++a)
            for (std::size_t l = 0; l < labels.size(); ++l)
                records.push_back({std::uint16_t(a), std::uint16_t(d), std::uint8_t(l), world.cases(a, d, labels[l])});
    return records;
}

double rawUpsertLoop(const std::string &file, const sampleservice::World &world,
                     const std::vector<CompactRecord> &records)
{
    const auto &labels = sampleservice::World::caseLabels();

    sqlite3 *db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_exec(db, "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr);
    sqlite3_exec(db, store::schema::createStatements(), nullptr, nullptr, nullptr);
    sqlite3_stmt *statement = nullptr;
    const std::string sql = store::schema::insertSql(store::Entity::AreaAgeDateCases, true);
    sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr);
    const auto start = Clock::now();
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    for (const CompactRecord &r : records) {
        const std::string &age = labels[r.label];
        const std::string &code = world.areas()[r.area].code;
        const std::string &date = world.dates()[r.date];
        sqlite3_bind_text(statement, 1, age.data(), int(age.size()), SQLITE_STATIC);
        sqlite3_bind_text(statement, 2, code.data(), int(code.size()), SQLITE_STATIC);
        sqlite3_bind_int(statement, 3, r.cases);
        sqlite3_bind_text(statement, 4, date.data(), int(date.size()), SQLITE_STATIC);
        if (sqlite3_step(statement) != SQLITE_DONE)
            std::abort();
        sqlite3_reset(statement);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return double(records.size()) / seconds;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;

    sampleservice::ServiceOptions options;
    options.pageSize = 6000;
    sampleservice::SampleService service(options);
    service.start();
    const sampleservice::World &world = service.world();

    const store::PersistenceController controller(store::Container::open((dir.path() + "/import.sqlite").toStdString()));
    std::ostringstream log;
    importer::DataUpdater updater(controller, {dir.path() + "/settings.ini", {}, &log});
    updater.setCaseDataEndpoint(service.endpoint());

    const long idleKiB = statusKiB("VmRSS");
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
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    // The main thread serves the progress changes and the store's resets meanwhile.
    loop.exec();
    worker.join();
    const double importSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    const long peakKiB = statusKiB("VmHWM");
    QCoreApplication::processEvents();
    if (error) {
        std::fprintf(stderr, "import failed: %s\n", importer::describe(error).c_str());
        return EXIT_FAILURE;
    }
    const std::size_t stored = controller.container()->viewContext().count(store::Entity::AreaAgeDateCases);
    const std::size_t expected = world.rowCount() * sampleservice::World::caseLabels().size();
    service.stop();

    const double importRate = double(stored) / importSeconds;
    // The machine may be busier at one time than another: the baseline runs twice and keeps its
    // better rate, which can only lower the ratio.
    const auto records = allRecords(world);
    double rawRate = 0;
    for (const char *name : {"/raw1.sqlite", "/raw2.sqlite"})
        rawRate = std::max(rawRate, rawUpsertLoop((dir.path() + name).toStdString(), world, records));

    std::printf("lines: %zu, records stored: %zu of %zu, pages of %zu lines\n", world.rowCount(), stored, expected,
                options.pageSize);
    std::printf("full import:            %.1f s, %.0f records/s\n", importSeconds, importRate);
    std::printf("raw SQLite upsert loop: %.0f records/s (best of two runs)\n", rawRate);
    std::printf("ratio import/raw: %.2f (target >= 0.50)\n", importRate / rawRate);
    std::printf("peak resident memory above idle during the import: %.1f MiB (target <= 64 MiB; idle %.1f MiB)\n",
                (peakKiB - idleKiB) / 1024.0, idleKiB / 1024.0);
    return stored == expected ? EXIT_SUCCESS : EXIT_FAILURE;
}
