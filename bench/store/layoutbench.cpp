// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Candidate layouts of the case table, each written with the sample world's records in the order
// the service sends them (newest date first, then by area), committing every 1,024 rows of 22
// bands as the importer does. Prints bytes per record of each file after a truncating
// checkpoint, and the write rate, against the rowid table with one unique index (the baseline).

#include "tools/sampleservice/world.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

namespace {

// Replays one set of records into a fresh SQLite database per candidate layout and compares size
// and speed. The sample world is flattened once into compact records that hold indexes into its
// areas, dates and labels; the strings or numbers to store are looked up again when a row is
// bound. Each selected layout then creates its table, takes the records page by page in committed
// batches, runs its optional later step, checkpoints, and is measured and deleted. The baseline
// has to run first, because its rate is the divisor in the ratios printed afterwards.
struct Record {
    std::uint16_t area;
    std::uint16_t date;
    std::uint8_t label;
    std::int32_t cases;
};

// One candidate: the SQL that creates table `c` and the upsert that fills it. The upsert must take
// the area as ?1, the label as ?2, the date as ?3 and the count as ?4, whatever the column order,
// because main binds by those numbers.
struct Layout {
    const char *name;
    const char *create;
    const char *insert;
    // Entries write false and true for 0 and 1, which convert to int; the value 2 is why this
    // can't be a bool.
    int ids;         // 1: binds (area id, yyyymmdd, label); 2: (area code, yyyymmdd, label); 0: texts
    bool sortedPage; // writes each page of 6,000 rows in key order (area, date, label)
    // Read from the SQL text, so a descending date key must be spelled exactly "date DESC" there.
    // It steers only the page sort. Members are initialized in order, so an entry that sets
    // afterImport must also give this value by hand.
    bool dateDescending = std::string_view(create).find("date DESC") != std::string_view::npos;
    // Run once every record is written, timed on its own (an index built after the import).
    const char *afterImport = nullptr;
};

// Accepts SQLITE_OK from exec, prepare and the like, and SQLITE_DONE from a step that has finished
// a write. Any other code, SQLITE_ROW included, prints the connection's last message and ends the
// process.
void check(int rc, sqlite3 *db)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE) {
        std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
        std::exit(EXIT_FAILURE);
    }
}

// Takes the digits at fixed positions and skips the separators: "2021-03-09" gives 20210000 + 300
// + 9 = 20210309. These integers sort in the same order as the dates. Text too short or without
// digits at those positions makes substr or stoll throw.
long long yyyymmdd(const std::string &date)
{
    return std::stoll(date.substr(0, 4)) * 10000 + std::stoll(date.substr(5, 2)) * 100 + std::stoll(date.substr(8, 2));
}

} // namespace

int main(int argc, char **argv)
{
    // Optional: the numbers of the layouts to run besides the baseline (0), e.g. "3 8".
    std::vector<int> only;
    // An argument that isn't a number becomes 0, which names the baseline and so changes nothing
    // by itself; it still makes the list non-empty, so the other layouts are skipped unless named
    // too.
    for (int i = 1; i < argc; ++i)
        only.push_back(std::atoi(argv[i]));
    const tessaly::sampleservice::World world;
    const auto &labels = tessaly::sampleservice::World::caseLabels();
    std::vector<Record> records;
    // The test decrements d before the body uses it, so an unsigned index runs from the last date
    // down to 0 and an empty list gives no pass. The narrow casts hold only while areas and dates
    // stay within 65,536 entries and labels within 256.
    for (std::size_t d = world.dates().size(); d-- > 0;)
        for (std::size_t a = 0; a < world.areas().size(); ++a)
            for (std::size_t l = 0; l < labels.size(); ++l)
                records.push_back({std::uint16_t(a), std::uint16_t(d), std::uint8_t(l), world.cases(a, d, labels[l])});
    // Parallel to world.dates(), so a record's date index serves both lists. Converting here keeps
    // the string parsing out of the timed loop.
    std::vector<long long> dateNumbers;
    for (const auto &d : world.dates())
        dateNumbers.push_back(yyyymmdd(d));

    // An entry's position is its number on the command line and in its file name, so inserting one
    // in the middle renumbers those after it. The baseline must stay at position 0.
    const Layout layouts[] = {
        {"rowid table + UNIQUE(date, areaCode, age) (baseline)",
         "CREATE TABLE c (date TEXT, areaCode TEXT, age TEXT, cases INTEGER, UNIQUE(date, areaCode, age))",
         "INSERT INTO c (date, areaCode, age, cases) VALUES (?3, ?1, ?2, ?4) ON CONFLICT DO UPDATE SET cases = "
         "excluded.cases",
         false, false},
        {"text (areaCode, date, age) WITHOUT ROWID (today)",
         "CREATE TABLE c (areaCode TEXT, date TEXT, age TEXT, cases INTEGER, PRIMARY KEY (areaCode, date, age)) "
         "WITHOUT ROWID",
         "INSERT INTO c VALUES (?1, ?3, ?2, ?4) ON CONFLICT DO UPDATE SET cases = excluded.cases", false, false},
        {"text (areaCode, date, age) WITHOUT ROWID, page sorted",
         "CREATE TABLE c (areaCode TEXT, date TEXT, age TEXT, cases INTEGER, PRIMARY KEY (areaCode, date, age)) "
         "WITHOUT ROWID",
         "INSERT INTO c VALUES (?1, ?3, ?2, ?4) ON CONFLICT DO UPDATE SET cases = excluded.cases", false, true},
        {"text (areaCode, date DESC, age) WITHOUT ROWID",
         "CREATE TABLE c (areaCode TEXT, date TEXT, age TEXT, cases INTEGER, PRIMARY KEY (areaCode, date DESC, "
         "age)) WITHOUT ROWID",
         "INSERT INTO c VALUES (?1, ?3, ?2, ?4) ON CONFLICT DO UPDATE SET cases = excluded.cases", false, false},
        {"ids (areaId, yyyymmdd, age text) WITHOUT ROWID",
         "CREATE TABLE c (area INTEGER, date INTEGER, age TEXT, cases INTEGER, PRIMARY KEY (area, date, age)) "
         "WITHOUT ROWID",
         "INSERT INTO c VALUES (?1, ?3, ?2, ?4) ON CONFLICT DO UPDATE SET cases = excluded.cases", true, false},
        {"ids (areaId, yyyymmdd, age text) WITHOUT ROWID, page sorted",
         "CREATE TABLE c (area INTEGER, date INTEGER, age TEXT, cases INTEGER, PRIMARY KEY (area, date, age)) "
         "WITHOUT ROWID",
         "INSERT INTO c VALUES (?1, ?3, ?2, ?4) ON CONFLICT DO UPDATE SET cases = excluded.cases", true, true},
        {"ids (areaId, yyyymmdd DESC, age text) WITHOUT ROWID",
         "CREATE TABLE c (area INTEGER, date INTEGER, age TEXT, cases INTEGER, PRIMARY KEY (area, date DESC, age)) "
         "WITHOUT ROWID",
         "INSERT INTO c VALUES (?1, ?3, ?2, ?4) ON CONFLICT DO UPDATE SET cases = excluded.cases", true, false},
        {"text (areaCode, date DESC, age) WITHOUT ROWID, page sorted",
         "CREATE TABLE c (areaCode TEXT, date TEXT, age TEXT, cases INTEGER, PRIMARY KEY (areaCode, date DESC, "
         "age)) WITHOUT ROWID",
         "INSERT INTO c VALUES (?1, ?3, ?2, ?4) ON CONFLICT DO UPDATE SET cases = excluded.cases", false, true},
        {"(areaCode text, yyyymmdd DESC, age text) WITHOUT ROWID",
         "CREATE TABLE c (areaCode TEXT, date INTEGER, age TEXT, cases INTEGER, PRIMARY KEY (areaCode, date DESC, "
         "age)) WITHOUT ROWID",
         "INSERT INTO c VALUES (?1, ?3, ?2, ?4) ON CONFLICT DO UPDATE SET cases = excluded.cases", 2, false},
        {"(areaCode text, yyyymmdd DESC, age text) WITHOUT ROWID, page sorted",
         "CREATE TABLE c (areaCode TEXT, date INTEGER, age TEXT, cases INTEGER, PRIMARY KEY (areaCode, date DESC, "
         "age)) WITHOUT ROWID",
         "INSERT INTO c VALUES (?1, ?3, ?2, ?4) ON CONFLICT DO UPDATE SET cases = excluded.cases", 2, true},
        {"ids (areaId, yyyymmdd DESC, age text) WITHOUT ROWID, page sorted",
         "CREATE TABLE c (area INTEGER, date INTEGER, age TEXT, cases INTEGER, PRIMARY KEY (area, date DESC, age)) "
         "WITHOUT ROWID",
         "INSERT INTO c VALUES (?1, ?3, ?2, ?4) ON CONFLICT DO UPDATE SET cases = excluded.cases", true, true},
        {"ids (areaId, yyyymmdd, age text) rowid table + unique index",
         "CREATE TABLE c (area INTEGER, date INTEGER, age TEXT, cases INTEGER, UNIQUE (area, date, age))",
         "INSERT INTO c VALUES (?1, ?3, ?2, ?4) ON CONFLICT DO UPDATE SET cases = excluded.cases", true, false},
        // The store's key, and ways to read one band of an area without stepping over the others.
        {"(areaCode text, yyyymmdd DESC, age DESC) WITHOUT ROWID (the store's)",
         "CREATE TABLE c (areaCode TEXT, date INTEGER, age TEXT, cases INTEGER, PRIMARY KEY (areaCode, date DESC, "
         "age DESC)) WITHOUT ROWID",
         "INSERT INTO c VALUES (?1, ?3, ?2, ?4) ON CONFLICT DO UPDATE SET cases = excluded.cases", 2, false},
        {"the store's + index (areaCode, age, yyyymmdd DESC, cases)",
         "CREATE TABLE c (areaCode TEXT, date INTEGER, age TEXT, cases INTEGER, PRIMARY KEY (areaCode, date DESC, "
         "age DESC)) WITHOUT ROWID; CREATE INDEX cb ON c (areaCode, age, date DESC, cases)",
         "INSERT INTO c VALUES (?1, ?3, ?2, ?4) ON CONFLICT DO UPDATE SET cases = excluded.cases", 2, false},
        {"the store's + index (age, areaCode, yyyymmdd DESC, cases)",
         "CREATE TABLE c (areaCode TEXT, date INTEGER, age TEXT, cases INTEGER, PRIMARY KEY (areaCode, date DESC, "
         "age DESC)) WITHOUT ROWID; CREATE INDEX cb ON c (age, areaCode, date DESC, cases)",
         "INSERT INTO c VALUES (?1, ?3, ?2, ?4) ON CONFLICT DO UPDATE SET cases = excluded.cases", 2, false},
        {"the store's, page sorted (as the importer writes)",
         "CREATE TABLE c (areaCode TEXT, date INTEGER, age TEXT, cases INTEGER, PRIMARY KEY (areaCode, date DESC, "
         "age DESC)) WITHOUT ROWID",
         "INSERT INTO c VALUES (?1, ?3, ?2, ?4) ON CONFLICT DO UPDATE SET cases = excluded.cases", 2, true},
        {"the store's + index (areaCode, age, yyyymmdd DESC, cases), page sorted",
         "CREATE TABLE c (areaCode TEXT, date INTEGER, age TEXT, cases INTEGER, PRIMARY KEY (areaCode, date DESC, "
         "age DESC)) WITHOUT ROWID; CREATE INDEX cb ON c (areaCode, age, date DESC, cases)",
         "INSERT INTO c VALUES (?1, ?3, ?2, ?4) ON CONFLICT DO UPDATE SET cases = excluded.cases", 2, true},
        {"the store's, page sorted, then index (areaCode, age, date DESC, cases)",
         "CREATE TABLE c (areaCode TEXT, date INTEGER, age TEXT, cases INTEGER, PRIMARY KEY (areaCode, date DESC, "
         "age DESC)) WITHOUT ROWID",
         "INSERT INTO c VALUES (?1, ?3, ?2, ?4) ON CONFLICT DO UPDATE SET cases = excluded.cases", 2, true, true,
         "CREATE INDEX cb ON c (areaCode, age, date DESC, cases)"},
        {"(areaCode text, age text, yyyymmdd DESC) WITHOUT ROWID, page sorted",
         "CREATE TABLE c (areaCode TEXT, date INTEGER, age TEXT, cases INTEGER, PRIMARY KEY (areaCode, age, date "
         "DESC)) WITHOUT ROWID",
         "INSERT INTO c VALUES (?1, ?3, ?2, ?4) ON CONFLICT DO UPDATE SET cases = excluded.cases", 2, true},
        {"(areaCode text, age text, yyyymmdd DESC) WITHOUT ROWID",
         "CREATE TABLE c (areaCode TEXT, date INTEGER, age TEXT, cases INTEGER, PRIMARY KEY (areaCode, age, date "
         "DESC)) WITHOUT ROWID",
         "INSERT INTO c VALUES (?1, ?3, ?2, ?4) ON CONFLICT DO UPDATE SET cases = excluded.cases", 2, false},
    };

    // The process id keeps two runs at the same time from writing to each other's files.
    const fs::path dir = fs::temp_directory_path() / ("tessaly-layout-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    double baseRate = 0;
    std::printf("records: %zu\n", records.size());
    int n = 0;
    for (const Layout &layout : layouts) {
        // Layout 0 is never skipped. The count must advance on this path too, or later layouts
        // would lose their numbers: with the argument 3, layouts 1 and 2 are passed over and the
        // next one is still number 3.
        if (n > 0 && !only.empty() && std::find(only.begin(), only.end(), n) == only.end()) {
            ++n;
            continue;
        }
        const fs::path file = dir / ("layout" + std::to_string(n++) + ".sqlite");
        sqlite3 *db = nullptr;
        check(sqlite3_open(file.c_str(), &db), db);
        // The same journal settings apply to each layout, so the rates differ by table and index
        // work. In WAL mode with synchronous NORMAL a commit doesn't wait for a sync of the log.
        check(sqlite3_exec(db, "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr),
              db);
        // Some layouts hold a CREATE TABLE and a CREATE INDEX in this one string; sqlite3_exec
        // runs both. It must come before the prepare, which fails if table `c` doesn't exist.
        check(sqlite3_exec(db, layout.create, nullptr, nullptr, nullptr), db);
        sqlite3_stmt *insert = nullptr;
        check(sqlite3_prepare_v2(db, layout.insert, -1, &insert, nullptr), db);

        // Both sizes count records, not rows. With 22 labels a batch is 22,528 records and a page
        // 132,000, so a full page takes six transactions: five of 1,024 rows and a last one of
        // 880.
        const std::size_t perBatch = 1024 * labels.size();
        const std::size_t perPage = 6000 * labels.size();
        std::vector<Record> page;
        // The clock covers copying and sorting the pages as well as the inserts, so a page-sorted
        // layout pays for its sort in its rate.
        const auto start = Clock::now();
        for (std::size_t p = 0; p < records.size(); p += perPage) {
            // A copy, because sorting in place would change the arrival order that the next layout
            // replays. The min shortens the last page.
            page.assign(records.begin() + long(p), records.begin() + long(std::min(records.size(), p + perPage)));
            if (layout.sortedPage)
                std::stable_sort(page.begin(), page.end(), [&](const Record &a, const Record &b) {
                    // Codes are compared as strings, byte by byte, as SQLite's default collation
                    // does. Dates are compared by index, which relies on world.dates() running
                    // from oldest to newest. Labels aren't compared: the stable sort leaves the
                    // bands of one area and date in caseLabels() order.
                    const auto &ca = world.areas()[a.area].code, &cb = world.areas()[b.area].code;
                    return ca != cb ? ca < cb : (layout.dateDescending ? a.date > b.date : a.date < b.date);
                });
            // Batches restart with each page, so a transaction never spans two pages.
            for (std::size_t b = 0; b < page.size(); b += perBatch) {
                check(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), db);
                for (std::size_t i = b; i < std::min(page.size(), b + perBatch); ++i) {
                    const Record &r = page[i];
                    const std::string &code = world.areas()[r.area].code;
                    const std::string &date = world.dates()[r.date];
                    if (layout.ids) {
                        // Ids start at 1, so area index 0 is stored as 1. SQLITE_STATIC makes
                        // SQLite keep only the pointer to a text, which works because the world's
                        // strings and the labels outlive the statement.
                        if (layout.ids == 1)
                            sqlite3_bind_int(insert, 1, r.area + 1);
                        else
                            sqlite3_bind_text(insert, 1, code.data(), int(code.size()), SQLITE_STATIC);
                        sqlite3_bind_int64(insert, 3, dateNumbers[r.date]);
                    } else {
                        sqlite3_bind_text(insert, 1, code.data(), int(code.size()), SQLITE_STATIC);
                        sqlite3_bind_text(insert, 3, date.data(), int(date.size()), SQLITE_STATIC);
                    }
                    sqlite3_bind_text(insert, 2, labels[r.label].data(), int(labels[r.label].size()), SQLITE_STATIC);
                    sqlite3_bind_int(insert, 4, r.cases);
                    check(sqlite3_step(insert), db);
                    // A stepped statement must be reset before new values can be bound to it. The
                    // old bindings survive the reset, but the next pass overwrites all four.
                    sqlite3_reset(insert);
                }
                check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
            }
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        // Must come before the close, since sqlite3_close refuses a connection that still has an
        // open statement.
        sqlite3_finalize(insert);
        double afterSeconds = 0;
        // Runs before the checkpoint, so the pages of an index built here count in the file size,
        // while its time stays out of the import rate.
        if (layout.afterImport) {
            const auto started = Clock::now();
            check(sqlite3_exec(db, layout.afterImport, nullptr, nullptr, nullptr), db);
            afterSeconds = std::chrono::duration<double>(Clock::now() - started).count();
        }
        // Until a checkpoint, new pages may exist only in the separate log, and the size of the
        // main file would leave them out. The import time is already taken, so this work isn't
        // part of the rate.
        check(sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr), db);
        sqlite3_close(db);
        const double rate = double(records.size()) / seconds;
        // Zero means no layout has finished yet, so this is the baseline, whose own ratio prints
        // as 1.00.
        if (baseRate == 0)
            baseRate = rate;
        std::printf("%-62s %5.1f bytes/record  %8.0f records/s  (ratio to baseline %.2f)\n", layout.name,
                    double(fs::file_size(file)) / double(records.size()), rate, rate / baseRate);
        if (layout.afterImport)
            std::printf("%-62s %5.2f s after the import's %.2f s (%.2f of it)\n", "  then", afterSeconds, seconds,
                        afterSeconds / seconds);
        // Deleting each database once measured keeps the disk from having to hold all the layouts
        // together.
        fs::remove(file);
    }
    fs::remove_all(dir);
    return EXIT_SUCCESS;
}
