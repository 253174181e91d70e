// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "csvexport/seriesexport.h"
#include "ages/ageoptions.h"
#include "store/container.h"
#include "support/testsupport.h"

#include "support/exportrun.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <sstream>

using namespace tessaly;

namespace {

using tessaly::test::runExport;
using tessaly::test::ToolRun;

// Pins the exact text of the CSV export at three levels: the writers fed with hand-made values,
// the argument parser, and whole runs of the tool against a small store. The writer and parser
// tests need no store. The SeriesExport fixture fills a store first, and its tests pass the file's
// path to runExport and compare exit code, output and error text. Expected figures are literals
// worked out from the fixture's few rows, so changing a row or a population there changes the
// expected text in several tests.
TEST(SeriesCsv, RowsAndFigures)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::ostringstream out;
    // The last three rows separate the special rates: NaN and infinity are written as words, while
    // a missing rate leaves the field empty after its comma. The first rate is 55.99999999999999
    // and not 56 because of binary rounding in the division, and the writer must not round that
    // away.
    exporter::writeSeries(out, {{{28, 28, 28.0 / 50000.0 * 100000.0, "2021-01-01"},
                                 {0, 0, nan, "2021-01-02"},
                                 {3, 3, inf, "2021-01-03"},
                                 {1, 4, std::nullopt, "2021-01-04"}}});
    EXPECT_EQ(out.str(), "date,cases,lastWeekCases,lastWeekCaseRate\n"
                         "2021-01-01,28,28,55.99999999999999\n"
                         "2021-01-02,0,0,NaN\n"
                         "2021-01-03,3,3,Infinity\n"
                         "2021-01-04,1,4,\n");

    std::ostringstream figures;
    exporter::writeCasesSince(figures, series::CasesSince{13, 10, 0.013, 0.01});
    EXPECT_EQ(figures.str(), "statistic,value\ncasesMar2020,13\ncasesJun2021,10\n"
                             "proportionMar2020,0.013\nproportionJun2021,0.01\n");
    // Missing shares keep their lines with an empty value, unlike missing figures as a whole,
    // which leave just the header.
    std::ostringstream noShares;
    exporter::writeCasesSince(noShares, series::CasesSince{13, 10, std::nullopt, std::nullopt});
    EXPECT_EQ(noShares.str(), "statistic,value\ncasesMar2020,13\ncasesJun2021,10\n"
                              "proportionMar2020,\nproportionJun2021,\n");
    std::ostringstream none;
    exporter::writeCasesSince(none, std::nullopt);
    EXPECT_EQ(none.str(), "statistic,value\n");
}

TEST(SeriesCsv, AreaArgument)
{
    // The program name goes in front because parseArguments expects the full argument list, as
    // main receives it.
    auto parse = [](QStringList args) {
        args.prepend(QStringLiteral("tessaly-export"));
        return exporter::parseArguments(args);
    };
    const auto parsed = parse({"--area", "E06000001", "--ages", "90+,00_04"});
    ASSERT_TRUE(std::holds_alternative<exporter::ExportOptions>(parsed));
    EXPECT_EQ(std::get<exporter::ExportOptions>(parsed).area, "E06000001");
    // The bands were given as 90+,00_04 and come back with 00_04 first, so the order typed for
    // --ages is not kept.
    EXPECT_EQ(std::get<exporter::ExportOptions>(parsed).ages, (std::vector<std::string>{"00_04", "90+"}));
    // Three ways to fail: no value at all, an empty value, and --area combined with --search.
    for (const QStringList &bad :
         {QStringList{"--area"}, QStringList{"--area="}, QStringList{"--area", "E1", "--search", "x"}})
        EXPECT_TRUE(std::holds_alternative<exporter::UsageError>(parse(bad))) << bad.join(' ').toStdString();
}

TEST(SeriesCsv, WeeksByAgeAndComparedSeries)
{
    std::ostringstream weeks;
    // The first list names the bands, and the cells of a week follow that same order. A week
    // carries its last day and then its first, but just the last is written. A rate of 0.0 prints
    // as 0, while a missing rate prints as nothing, so the two stay distinguishable.
    exporter::writeAgeHeatMap(weeks,
                              {{"00_04", "90+"},
                               {{"2021-06-02", "2021-05-27", {{28, 28.0 * 100000.0 / 30000.0}, {3, std::nullopt}}},
                                {"2021-05-26", "2021-05-24", {{0, 0.0}, {0, std::nullopt}}}}});
    EXPECT_EQ(weeks.str(), "weekEnding,age,cases,rate\n"
                           "2021-06-02,00_04,28,93.33333333333333\n"
                           "2021-06-02,90+,3,\n"
                           "2021-05-26,00_04,0,0\n"
                           "2021-05-26,90+,0,\n");
    std::ostringstream none;
    exporter::writeAgeHeatMap(none, {{"00_04"}, {}});
    EXPECT_EQ(none.str(), "weekEnding,age,cases,rate\n");

    // The areas are deliberately not in code order: E2 comes before =E1 in the output because the
    // writer keeps the order of the comparison. The second E2 row has 2 cases and a week total of
    // 3, and the expected 3 shows which of the two is written.
    series::Comparison comparison;
    comparison.areas.push_back({{"Second", "E2", {}, std::nullopt, std::nullopt, {}},
                                {{1, 1, std::nullopt, "2021-06-01"}, {2, 3, std::nullopt, "2021-06-02"}},
                                std::nullopt});
    comparison.areas.push_back({{"Third", "E3", {}, std::nullopt, std::nullopt, {}}, {}, std::nullopt});
    comparison.areas.push_back({{"=First", "=E1", {}, std::nullopt, std::nullopt, {}},
                                {{28, 28, 28.0 / 50000.0 * 100000.0, "2021-06-02"}},
                                std::nullopt});
    std::ostringstream compared;
    // The code starting with an equals sign gains a leading apostrophe and quotes, which makes a
    // spreadsheet read it as text and not as a formula.
    exporter::writeComparison(compared, comparison);
    // An area without rows has no lines; a code is text like any other from outside.
    EXPECT_EQ(compared.str(), "date,areaCode,lastWeekCases,lastWeekCaseRate\n"
                              "2021-06-01,E2,1,\n"
                              "2021-06-02,E2,3,\n"
                              "2021-06-02,\"'=E1\",28,55.99999999999999\n");
}

TEST(SeriesCsv, ByAgeAndCompareArguments)
{
    auto parse = [](QStringList args) {
        args.prepend(QStringLiteral("tessaly-export"));
        return exporter::parseArguments(args);
    };
    struct Good {
        QStringList args;
        std::string area;
        bool byAge;
        std::vector<std::string> compare;
        std::vector<std::string> ages;
    };
    // Without --ages the selection falls back to 10_14, even with --by-age. The --compare codes
    // keep their given order, unlike the age bands. The last row shows that spaces around codes
    // are trimmed, that the empty entry between two commas is dropped, and that five codes are
    // still accepted.
    const Good good[] = {
        {{"--area", "E1", "--by-age"}, "E1", true, {}, {"10_14"}},
        {{"--compare", "E2,E1"}, "", false, {"E2", "E1"}, {"10_14"}},
        {{"--compare", " E1 , E2,,E3,E4,E5", "--ages", "90+,00_04"},
         "",
         false,
         {"E1", "E2", "E3", "E4", "E5"},
         {"00_04", "90+"}},
    };
    for (const auto &c : good) {
        const auto parsed = parse(c.args);
        // The streamed message is evaluated just when the assertion fails, so std::get for
        // UsageError is not reached for a row that parsed well.
        ASSERT_TRUE(std::holds_alternative<exporter::ExportOptions>(parsed))
            << c.args.join(' ').toStdString() << ": " << std::get<exporter::UsageError>(parsed).message;
        const auto &options = std::get<exporter::ExportOptions>(parsed);
        EXPECT_EQ(options.area, c.area);
        EXPECT_EQ(options.byAge, c.byAge);
        EXPECT_EQ(options.compare, c.compare);
        EXPECT_EQ(options.ages, c.ages);
    }
    struct Bad {
        QStringList args;
        std::string message;
    };
    // The full messages are compared, so a change of wording has to be made here too. A lone comma
    // gives the same message as an empty value, because dropping empty entries leaves no code. Six
    // codes fail on the limit of five, and a repeated code is refused instead of being merged.
    const Bad bad[] = {
        {{"--by-age"}, "--by-age needs --area CODE"},
        {{"--area", "E1", "--by-age", "--ages", "00_04"}, "--by-age writes every age band, so it takes no --ages"},
        {{"--compare", "E1,E2,E3,E4,E5,E6"}, "--compare takes at most 5 area codes, not 6"},
        {{"--compare", "E1,E2,E1"}, "area code \"E1\" is given twice"},
        {{"--compare", ","}, "--compare needs a comma-separated list of area codes"},
        {{"--compare="}, "--compare needs a comma-separated list of area codes"},
        {{"--compare", "E1", "--area", "E2"}, "--compare and --area cannot be used together"},
        {{"--compare", "E1", "--search", "x"}, "--compare and --search cannot be used together"},
        {{"--compare", "E1", "--order", "rate"}, "--compare and --order cannot be used together"},
        {{"--area", "E1", "--by-age", "--order", "rate"}, "--area and --order cannot be used together"},
    };
    for (const auto &c : bad) {
        const auto parsed = parse(c.args);
        ASSERT_TRUE(std::holds_alternative<exporter::UsageError>(parsed)) << c.args.join(' ').toStdString();
        EXPECT_EQ(std::get<exporter::UsageError>(parsed).message, c.message);
    }
    const std::string help = exporter::helpText();
    for (const char *option : {"--by-age", "--compare"})
        EXPECT_NE(help.find(option), std::string::npos) << option;
}

// Gives each test a fresh store with two areas, E1 and E2. E1 has populations for 00_04 and 05_09
// but none for 10_14, which nevertheless has cases, so tests can reach the path where counts exist
// and rates do not. The rows of 1000 are large enough to stand out if a query picks up the wrong
// area or band.
class SeriesExport : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto container = store::Container::open(dir.file());
        auto context = container->newBackgroundContext();
        context->setConflictRule(store::ConflictRule::Upsert);
        context->insert(store::AreaCodeName{"E1", "Bristol, City of"});
        context->insert(store::AreaAgeDemographics{"00_04", "E1", 30000});
        context->insert(store::AreaAgeDemographics{"05_09", "E1", 20000});
        // E2 gets a population but no name record, and the comparison test still expects its code
        // to be accepted.
        context->insert(store::AreaAgeDemographics{"00_04", "E2", 1});
        // Seven days in E1, one of them on the first of June; another area and band alongside.
        const int cases[] = {1, 2, 3, 4, 5, 6, 7};
        for (int day = 0; day < 7; ++day) {
            const std::string date = "2021-05-" + std::to_string(27 + day);
            // Days 0 to 4 are 27 to 31 May and days 5 and 6 are 1 and 2 June. The plain sum above
            // would give a 32nd of May for day 5, so that text is used just while day is below 5.
            const std::string real = day < 5 ? date : "2021-06-0" + std::to_string(day - 4);
            context->insert(store::AreaAgeDateCases{"00_04", "E1", cases[day], real});
            context->insert(store::AreaAgeDateCases{"10_14", "E1", 1000, real});
            context->insert(store::AreaAgeDateCases{"00_04", "E2", 1000, real});
        }
        // Shares its day with the 00_04 row of 5 cases, so selecting both bands must add them up
        // to 12.
        context->insert(store::AreaAgeDateCases{"05_09", "E1", 7, "2021-05-31"});
        // Without the save the rows would stay in this context, and the tool, which opens the
        // store by its path, would not find them.
        context->save();
    }
    QString store() const { return QString::fromStdString(dir.file().string()); }

    test::TempStoreDir dir;
};

TEST_F(SeriesExport, WritesTheSeriesAndTheCasesSinceOfOneArea)
{
    // The bands are passed in reverse order, which must not affect the sums.
    const auto run = runExport({"--store", store(), "--area", "E1", "--ages", "05_09,00_04"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Population 50,000; 2021-05-31 holds 5 + 7.
    EXPECT_EQ(run.out, "date,cases,lastWeekCases,lastWeekCaseRate\n"
                       "2021-05-27,1,1,2\n"
                       "2021-05-28,2,3,6\n"
                       "2021-05-29,3,6,12\n"
                       "2021-05-30,4,10,20\n"
                       "2021-05-31,12,22,44\n"
                       "2021-06-01,6,28,55.99999999999999\n"
                       "2021-06-02,7,35,70\n"
                       "\n"
                       "statistic,value\n"
                       "casesMar2020,35\n"
                       "casesJun2021,13\n"
                       "proportionMar2020,7e-04\n"
                       "proportionJun2021,0.00026\n");
}

TEST_F(SeriesExport, EdgesOfTheSelection)
{
    struct Case {
        QStringList args;
        int exitCode;
        std::string out, err;
    };
    // The blank line between the two blocks is written even when the first block has no rows. An
    // empty --ages= is a valid selection of no bands, so it exits with 0 and leaves out the
    // figures, whereas a band without rows still reports counts of 0. The unknown area is the one
    // failure here and must leave standard output empty.
    const Case cases[] = {
        // No bands: the series is empty and there are no figures, as on the details screen.
        {{"--area", "E1", "--ages="}, 0, "date,cases,lastWeekCases,lastWeekCaseRate\n\nstatistic,value\n", ""},
        // A band without a population record and without rows: no rates and no shares.
        {{"--area", "E1", "--ages", "90+"},
         0,
         "date,cases,lastWeekCases,lastWeekCaseRate\n\nstatistic,value\ncasesMar2020,0\ncasesJun2021,0\n"
         "proportionMar2020,\nproportionJun2021,\n",
         ""},
        // A band without a population record but with rows: the counts, and no rates or shares.
        {{"--area", "E1", "--ages", "10_14"},
         0,
         "date,cases,lastWeekCases,lastWeekCaseRate\n"
         "2021-05-27,1000,1000,\n"
         "2021-05-28,1000,2000,\n"
         "2021-05-29,1000,3000,\n"
         "2021-05-30,1000,4000,\n"
         "2021-05-31,1000,5000,\n"
         "2021-06-01,1000,6000,\n"
         "2021-06-02,1000,7000,\n"
         "\nstatistic,value\ncasesMar2020,7000\ncasesJun2021,2000\n"
         "proportionMar2020,\nproportionJun2021,\n",
         ""},
        {{"--area", "E9"}, 2, "", "tessaly-export: the store has no area with the code \"E9\"\n"},
    };
    for (const auto &c : cases) {
        QStringList args{"--store", store()};
        args += c.args;
        const auto run = runExport(args);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.args.join(' ').toStdString() << "\n" << run.err;
        EXPECT_EQ(run.out, c.out) << c.args.join(' ').toStdString();
        EXPECT_EQ(run.err, c.err) << c.args.join(' ').toStdString();
    }
}

TEST_F(SeriesExport, WritesTheWeeksOfEveryBandOfOneArea)
{
    {
        // One row a week before the fixture's seven days; its week starts with it.
        auto container = store::Container::open(dir.file());
        auto context = container->newBackgroundContext();
        context->insert(store::AreaAgeDateCases{"00_04", "E1", 3, "2021-05-24"});
        context->save();
    }
    const auto run = runExport({"--store", store(), "--area", "E1", "--by-age"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Populations: 00_04 30,000 and 05_09 20,000; no other band of E1 has one.
    const std::map<std::pair<std::string, std::string>, std::string> figures = {
        {{"2021-06-02", "00_04"}, "28,93.33333333333333"},
        {{"2021-06-02", "05_09"}, "7,35"},
        {{"2021-06-02", "10_14"}, "7000,"},
        {{"2021-05-26", "00_04"}, "3,10"},
        {{"2021-05-26", "05_09"}, "0,0"},
    };
    std::string expected = "weekEnding,age,cases,rate\n";
    // The newest week comes first, and each week lists the bands in the order of ageBands. A band
    // that is not in the table above has neither cases nor a population, so it is expected as a 0
    // with an empty rate.
    for (const char *week : {"2021-06-02", "2021-05-26"})
        for (const auto &band : ages::ageBands()) {
            const auto it = figures.find({week, band});
            expected += std::string(week) + "," + band + "," + (it != figures.end() ? it->second : "0,") + "\n";
        }
    EXPECT_EQ(run.out, expected);
    EXPECT_EQ(run.err, "");
}

TEST_F(SeriesExport, ComparesAreasInTheGivenOrder)
{
    // E2 is named first and sorts second, so its lines coming first prove that the order of the
    // argument is kept.
    const auto run = runExport({"--store", store(), "--compare", "E2,E1", "--ages", "00_04"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // E2 has a population of 1 for 00_04, E1 30,000; each series is the one --area writes.
    std::string expected = "date,areaCode,lastWeekCases,lastWeekCaseRate\n";
    for (int day = 0; day < 7; ++day) {
        const std::string date =
            day < 5 ? "2021-05-" + std::to_string(27 + day) : "2021-06-0" + std::to_string(day - 4);
        // With a population of 1, the first day gives 1000 / 1 * 100,000 = 1e+08, and the running
        // total adds another 1e+08 per day. The window never drops a day, since the fixture has
        // just seven.
        expected += date + ",E2," + std::to_string(1000 * (day + 1)) + "," + std::to_string(day + 1) + "e+08\n";
    }
    // With 00_04 alone, 31 May adds 5 and not 12, so the total is 15 and the rate 15 / 30,000 *
    // 100,000 = 50.
    const char *e1[] = {"2021-05-27,E1,1,3.3333333333333335",  "2021-05-28,E1,3,10",  "2021-05-29,E1,6,20",
                        "2021-05-30,E1,10,33.333333333333336", "2021-05-31,E1,15,50", "2021-06-01,E1,21,70",
                        "2021-06-02,E1,28,93.33333333333333"};
    for (const char *line : e1)
        expected += std::string(line) + "\n";
    EXPECT_EQ(run.out, expected);

    // Ties the two modes together: for 30 May, --area must give the same total and rate as the
    // comparison, with the day's own 4 cases in an extra column.
    const auto areaRun = runExport({"--store", store(), "--area", "E1", "--ages", "00_04"});
    ASSERT_EQ(areaRun.exitCode, 0);
    EXPECT_NE(areaRun.out.find("2021-05-30,4,10,33.333333333333336\n"), std::string::npos) << areaRun.out;
}

TEST_F(SeriesExport, BadAreasAreUsageErrors)
{
    struct Case {
        QStringList args;
        std::string err;
    };
    // Exit code 2 covers both kinds of mistake, but the hint about --help follows just the one
    // that parsing can detect. A code the store does not know is reported without it. In the first
    // row E1 exists, yet one unknown code is enough to stop the run before anything is written.
    const Case cases[] = {
        {{"--compare", "E1,E9"}, "tessaly-export: the store has no area with the code \"E9\"\n"},
        {{"--area", "E9", "--by-age"}, "tessaly-export: the store has no area with the code \"E9\"\n"},
        {{"--compare", "E1,E2,E3,E4,E5,E6"},
         "tessaly-export: --compare takes at most 5 area codes, not 6\nTry \"tessaly-export --help\".\n"},
    };
    for (const auto &c : cases) {
        QStringList args{"--store", store()};
        args += c.args;
        const auto run = runExport(args);
        EXPECT_EQ(run.exitCode, 2) << c.args.join(' ').toStdString();
        EXPECT_EQ(run.out, "") << c.args.join(' ').toStdString();
        EXPECT_EQ(run.err, c.err) << c.args.join(' ').toStdString();
    }
}

} // namespace
