// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "bench/anchor/anchorloop.h"

#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>

namespace tessaly::bench {

namespace {

// Times a plain SQLite upsert of the sample world's case records and reports its rate, CPU time
// and file size. allRecords() lays the records out as indices, and anchorLoop() turns them back
// into strings, so both must be given the same world. Both clocks start once the table and the
// statement are ready and stop after the last commit, before the checkpoint.
double threadCpuSeconds()
{
    timespec cpu{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu);
    return double(cpu.tv_sec) + double(cpu.tv_nsec) / 1e9;
}

} // namespace

std::vector<CompactRecord> allRecords(const sampleservice::World &world)
{
    const auto &labels = sampleservice::World::caseLabels();
    std::vector<CompactRecord> records;
    records.reserve(world.rowCount() * labels.size());
    // Counts an unsigned index down without wrapping inside the loop: three dates give 2, 1, 0,
    // and no dates give no pass.
    for (std::size_t d = world.dates().size(); d-- > 0;)
        for (std::size_t a = 0; a < world.areas().size(); ++a)
            for (std::size_t l = 0; l < labels.size(); ++l)
                records.push_back({std::uint16_t(a), std::uint16_t(d), std::uint8_t(l), world.cases(a, d, labels[l])});
    return records;
}

AnchorFigures anchorLoop(const std::string &file, const sampleservice::World &world,
                         const std::vector<CompactRecord> &records)
{
    const auto &labels = sampleservice::World::caseLabels();

    sqlite3 *db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_exec(db, "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr);
    sqlite3_exec(db,
                 "CREATE TABLE AreaAgeDateCases (date TEXT, areaCode TEXT, age TEXT, cases INTEGER, "
                 "UNIQUE (date, areaCode, age))",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt *statement = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO AreaAgeDateCases (date, areaCode, age, cases) VALUES (?, ?, ?, ?) "
                       "ON CONFLICT (date, areaCode, age) DO UPDATE SET cases = excluded.cases",
                       -1, &statement, nullptr);
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = threadCpuSeconds();
    std::size_t inTransaction = 0;
    for (const CompactRecord &r : records) {
        if (inTransaction == 0)
            sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        const std::string &age = labels[r.label];
        const std::string &code = world.areas()[r.area].code;
        const std::string &date = world.dates()[r.date];
        // SQLITE_STATIC makes SQLite keep the pointer instead of a copy. The strings belong to the
        // world and its labels, which outlive the step.
        sqlite3_bind_text(statement, 1, date.data(), int(date.size()), SQLITE_STATIC);
        sqlite3_bind_text(statement, 2, code.data(), int(code.size()), SQLITE_STATIC);
        sqlite3_bind_text(statement, 3, age.data(), int(age.size()), SQLITE_STATIC);
        sqlite3_bind_int(statement, 4, r.cases);
        if (sqlite3_step(statement) != SQLITE_DONE)
            std::abort();
        sqlite3_reset(statement);
        // For 2500 records this commits after 1024 and 2048 rows; the commit after the loop takes
        // the remaining 452.
        if (++inTransaction == kAnchorCommitRows) {
            sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
            inTransaction = 0;
        }
    }
    if (inTransaction)
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    AnchorFigures figures;
    figures.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    figures.cpuSeconds = threadCpuSeconds() - cpuStart;
    // The statement has to go before the connection: sqlite3_close() refuses with SQLITE_BUSY
    // while one is left.
    sqlite3_finalize(statement);
    // Moves the log's pages into the database file, so that the size read below includes them.
    sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    sqlite3_close(db);
    figures.fileBytes = std::filesystem::file_size(file);
    figures.recordsPerSecond = double(records.size()) / figures.seconds;
    return figures;
}

} // namespace tessaly::bench
