// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Times a full computation of the rates table (every area of the sample world, its whole history,
// one band, then all 19) against a minimal baseline measured in the same run: raw SQLite reading
// exactly the rows the table needs (names, populations, the newest 62 rows of each band per area)
// through an index made for it, on a copy of the same store. Prints medians and the ratio (target
// at most 1.5 for one band). Then times what a keystroke costs once the table is kept: filtering it and computing the
// growth statistics of the filtered list, against a 60 Hz frame.

#include "stats/arearates.h"
#include "stats/distributionstats.h"
#include "stats/weeklyrates.h"
#include "store/storehandle.h"
#include "tests/stats/samplestore.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

namespace {

constexpr int kRepeats = 15;

double ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void check(int rc, sqlite3 *db)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
        std::exit(EXIT_FAILURE);
    }
}

// Reads what a table of one band needs, and nothing else, with prepared statements.
class MinimalRead {
public:
    explicit MinimalRead(const fs::path &file)
    {
        check(sqlite3_open_v2(file.c_str(), &m_db, SQLITE_OPEN_READWRITE, nullptr), m_db);
        check(sqlite3_exec(m_db,
                           "CREATE INDEX IF NOT EXISTS BenchOneBand ON AreaAgeDateCases (age, areaCode, date DESC, "
                           "cases)",
                           nullptr, nullptr, nullptr),
              m_db);
        m_names = prepare("SELECT areaCode, areaName FROM AreaCodeName ORDER BY areaName");
        m_populations = prepare("SELECT areaCode, age, population FROM AreaAgeDemographics");
        m_cases = prepare("SELECT date, cases FROM AreaAgeDateCases INDEXED BY BenchOneBand WHERE age = ?1 AND "
                          "areaCode = ?2 ORDER BY date DESC LIMIT 62");
    }
    ~MinimalRead()
    {
        for (auto *s : {m_names, m_populations, m_cases})
            sqlite3_finalize(s);
        sqlite3_close(m_db);
    }

    double time(const std::vector<std::string> &ages)
    {
        const auto started = Clock::now();
        check(sqlite3_exec(m_db, "BEGIN", nullptr, nullptr, nullptr), m_db);
        std::vector<std::string> codes;
        while (sqlite3_step(m_names) == SQLITE_ROW) {
            codes.emplace_back(text(m_names, 0));
            m_sink += text(m_names, 1).size();
        }
        sqlite3_reset(m_names);
        while (sqlite3_step(m_populations) == SQLITE_ROW)
            m_sink += std::size_t(sqlite3_column_int(m_populations, 2)) + text(m_populations, 1).size();
        sqlite3_reset(m_populations);
        for (const auto &code : codes) {
            sqlite3_bind_text(m_cases, 2, code.data(), int(code.size()), SQLITE_STATIC);
            for (const auto &age : ages) {
                sqlite3_bind_text(m_cases, 1, age.data(), int(age.size()), SQLITE_STATIC);
                while (sqlite3_step(m_cases) == SQLITE_ROW)
                    m_sink += std::size_t(sqlite3_column_int(m_cases, 1) + sqlite3_column_int64(m_cases, 0));
                sqlite3_reset(m_cases);
            }
        }
        check(sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr), m_db);
        return ms(Clock::now() - started);
    }

private:
    sqlite3_stmt *prepare(const std::string &sql)
    {
        sqlite3_stmt *s = nullptr;
        check(sqlite3_prepare_v2(m_db, sql.c_str(), -1, &s, nullptr), m_db);
        return s;
    }
    static std::string_view text(sqlite3_stmt *s, int column)
    {
        return {reinterpret_cast<const char *>(sqlite3_column_text(s, column)),
                std::size_t(sqlite3_column_bytes(s, column))};
    }

    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_names = nullptr, *m_populations = nullptr, *m_cases = nullptr;
    std::size_t m_sink = 0;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // "--work DIR" keeps the store in DIR and reuses it on the next start.
    QTemporaryDir dir;
    fs::path root = dir.path().toStdString();
    const QStringList args = QCoreApplication::arguments();
    if (const auto i = args.indexOf(QStringLiteral("--work")); i > 0 && i + 1 < args.size())
        root = args[i + 1].toStdString();

    const tessaly::sampleservice::WorldOptions world; // the whole sample history, all 315 areas
    const fs::path folder = root / "full history";
    fs::create_directories(folder);
    const bool filled = fs::exists(folder / "Tessaly.sqlite");
    tessaly::store::StoreHandle controller(tessaly::store::Container::open(folder / "Tessaly.sqlite"));
    if (!filled)
        tessaly::test::fillFromSampleService(controller, world, folder);
    // The app builds its index of case rows by area and band once an import is complete.
    const auto indexStarted = Clock::now();
    const bool indexed = controller.container()->buildCasesByBandIndex();
    std::printf("index by area and band: %s, %.0f ms\n", indexed ? "present" : "MISSING",
                ms(Clock::now() - indexStarted));
    const auto context = controller.container()->newBackgroundContext();
    std::printf("store: %s to %s, %zu case records\n", world.firstDate.c_str(), world.lastDate.c_str(),
                context->count<tessaly::store::AreaAgeDateCases>());

    // The baseline reads a copy, so that its index does not change the store measured.
    const fs::path copy = root / "baseline.sqlite";
    {
        const auto source = controller.container()->path().string();
        sqlite3 *db = nullptr;
        check(sqlite3_open(source.c_str(), &db), db);
        fs::remove(copy);
        check(sqlite3_exec(db, ("VACUUM INTO '" + copy.string() + "'").c_str(), nullptr, nullptr, nullptr), db);
        sqlite3_close(db);
    }
    MinimalRead minimal(copy);

    bool withinTargets = true;
    const std::vector<std::pair<const char *, std::vector<std::string>>> selections = {
        {"one band 10_14", {"10_14"}},
        {"four bands 00_04 to 15_19", {"00_04", "05_09", "10_14", "15_19"}},
        {"nine bands 20_24 to 60_64",
         {"20_24", "25_29", "30_34", "35_39", "40_44", "45_49", "50_54", "55_59", "60_64"}},
        {"all 19 bands", tessaly::sampleservice::World::fiveYearBands()},
    };
    std::optional<tessaly::stats::AreaRates> kept;
    for (const auto &[label, ages] : selections) {
        std::vector<double> computed, baseline;
        for (int i = 0; i < kRepeats + 1; ++i) {
            const auto started = Clock::now();
            auto rates = context->run([&] { return tessaly::stats::computeAreaRates(*context, ages); });
            const double computeMs = ms(Clock::now() - started);
            const double baselineMs = minimal.time(ages);
            if (i == 0)
                continue; // warm-up
            computed.push_back(computeMs);
            baseline.push_back(baselineMs);
            if (ages.size() == 1)
                kept = std::move(rates);
        }
        const double ratio = median(computed) / median(baseline);
        const bool target = ages.size() == 1;
        std::printf("%s, %zu areas, median of %d: full computation %.2f ms, minimal read %.2f ms, "
                    "ratio %.2f%s\n",
                    label, kept ? kept->areas.size() : 0, kRepeats, median(computed), median(baseline), ratio,
                    !target        ? ""
                    : ratio <= 1.5 ? "  (target 1.5)"
                                   : "  ABOVE 1.5");
        withinTargets = withinTargets && (!target || ratio <= 1.5);
    }

    // A typist's keystrokes: a name typed letter by letter, then erased.
    const std::string typed = "Kingston upon Thames";
    std::vector<std::string> texts;
    for (std::size_t n = 1; n <= typed.size(); ++n)
        texts.push_back(typed.substr(0, n));
    for (std::size_t n = typed.size(); n-- > 0;)
        texts.push_back(typed.substr(0, n));
    std::vector<double> keystrokes;
    std::size_t sink = 0;
    for (int round = 0; round < 5; ++round)
        for (const auto &text : texts) {
            const auto started = Clock::now();
            auto listed = tessaly::stats::filterAreaRates(*kept, text);
            const auto stats = tessaly::stats::DistributionStats::compute(tessaly::stats::growthValues(listed.areas),
                                                                          tessaly::stats::growthBucketBoundaries);
            keystrokes.push_back(ms(Clock::now() - started));
            sink += listed.areas.size() + std::size_t(stats.count);
        }
    const double frameMs = 1000.0 / 60;
    std::printf("keystroke filter and statistics over the kept table, %zu keystrokes: median %.3f ms, max %.3f ms "
                "(%.3f and %.3f of a 60 Hz frame) [%zu]\n",
                keystrokes.size(), median(keystrokes), *std::max_element(keystrokes.begin(), keystrokes.end()),
                median(keystrokes) / frameMs, *std::max_element(keystrokes.begin(), keystrokes.end()) / frameMs, sink);
    std::printf("%s\n", withinTargets ? "all targets met" : "a target was missed");
    return withinTargets ? 0 : 1;
}
