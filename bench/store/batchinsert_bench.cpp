// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Batch-inserts a million case records through the store and, in the same run, through a plain
// prepared-statement upsert loop over raw SQLite on the same schema; prints both rates and the ratio.

#include "store/container.h"
#include "store/schema.h"

#include <QTemporaryDir>

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace tessaly::store;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kAges = 20;
constexpr int kAreas = 315;

struct Generator {
    explicit Generator(int total) : total(total)
    {
        for (int i = 0; i < kAges; ++i)
            ages.push_back(i < 19 ? (i < 2 ? "0" : "") + std::to_string(i * 5) + "_" + std::to_string(i * 5 + 4)
                                  : std::string("90+"));
        for (int i = 0; i < kAreas; ++i)
            areas.push_back("E0" + std::to_string(6000001 + i));
        for (int d = 0; d < total / (kAges * kAreas) + 1; ++d) {
            char date[16];
            std::snprintf(date, sizeof date, "%04d-%02d-%02d", 2021 - d / 336, 12 - (d / 28) % 12, 28 - d % 28);
            dates.push_back(date);
        }
    }
    // Rows in the order a case page delivers them: newest date first, then area, then age band.
    bool next(AreaAgeDateCases &r)
    {
        if (i == total)
            return false;
        r.age = ages[i % kAges];
        r.areaCode = areas[(i / kAges) % kAreas];
        r.date = dates[i / (kAges * kAreas)];
        r.cases = i % 97;
        ++i;
        return true;
    }
    int total;
    int i = 0;
    std::vector<std::string> ages, areas, dates;
};

double seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

double storeRun(const std::string &file, int total)
{
    auto container = Container::open(file);
    auto context = container->newBackgroundContext();
    Generator gen(total);
    const auto start = Clock::now();
    const auto result = context->run(
        [&] { return context->batchInsert<AreaAgeDateCases>([&](AreaAgeDateCases &r) { return gen.next(r); }); });
    const double s = seconds(start);
    if (result.insertedCount != size_t(total))
        std::abort();
    return total / s;
}

double rawRun(const std::string &file, int total)
{
    sqlite3 *db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_exec(db, "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr);
    sqlite3_exec(db, schema::createStatements().c_str(), nullptr, nullptr, nullptr);
    sqlite3_stmt *statement = nullptr;
    const std::string sql = schema::insertSql(RecordType::AreaAgeDateCases, true);
    sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr);
    Generator gen(total);
    AreaAgeDateCases r;
    const auto start = Clock::now();
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    while (gen.next(r)) {
        sqlite3_bind_text(statement, 1, r.age.data(), int(r.age.size()), SQLITE_STATIC);
        sqlite3_bind_text(statement, 2, r.areaCode.data(), int(r.areaCode.size()), SQLITE_STATIC);
        sqlite3_bind_int(statement, 3, r.cases);
        // The store keeps a date as the integer yyyyMMdd; the loop writes the same values.
        long long date = 0;
        if (!schema::dateKey(r.date, date))
            std::abort();
        sqlite3_bind_int64(statement, 4, date);
        if (sqlite3_step(statement) != SQLITE_DONE)
            std::abort();
        sqlite3_reset(statement);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    const double s = seconds(start);
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return total / s;
}

} // namespace

int main(int argc, char **argv)
{
    const int total = argc > 1 ? std::atoi(argv[1]) : 1000000;
    QTemporaryDir dir;
    // Alternate the two so that neither always runs on a warmer machine; keep each one's best.
    double store = 0, raw = 0;
    for (int round = 0; round < 3; ++round) {
        const std::string suffix = std::to_string(round);
        raw = std::max(raw, rawRun((dir.path() + "/raw" + suffix.c_str() + ".sqlite").toStdString(), total));
        store = std::max(store, storeRun((dir.path() + "/store" + suffix.c_str() + ".sqlite").toStdString(), total));
    }
    std::printf("records: %d\n", total);
    std::printf("raw SQLite upsert loop: %.0f records/s\n", raw);
    std::printf("store batch insert:     %.0f records/s\n", store);
    std::printf("ratio store/raw: %.2f (target >= 0.80)\n", store / raw);
    return 0;
}
