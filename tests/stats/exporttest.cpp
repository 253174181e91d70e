// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "csvexport/exportcsv.h"
#include "stats/searchusecase.h"
#include "storefixture.h"

#include "support/exportrun.h"

#include <gtest/gtest.h>

#include <charconv>
#include <limits>
#include <map>
#include <sstream>

using tessaly::exporter::ExportOptions;
using tessaly::exporter::UsageError;
using tessaly::test::StatsStore;

namespace {

using tessaly::test::runExport;
using tessaly::test::ToolRun;

} // namespace

// A field is quoted when it holds a comma, a quote or a line break, and quotes inside it are
// doubled. Numbers get no needless decimals, so 20.0 is written as "20", unlike a bucket id.
TEST(ExportCsv, FieldsAndNumbers)
{
    EXPECT_EQ(tessaly::exporter::csvField("Avon"), "Avon");
    EXPECT_EQ(tessaly::exporter::csvField("Bristol, City of"), "\"Bristol, City of\"");
    EXPECT_EQ(tessaly::exporter::csvField("The \"Q\""), "\"The \"\"Q\"\"\"");
    EXPECT_EQ(tessaly::exporter::csvField("two\nlines"), "\"two\nlines\"");

    EXPECT_EQ(tessaly::exporter::numberText(std::numeric_limits<double>::infinity()), "Infinity");
    EXPECT_EQ(tessaly::exporter::numberText(20.0), "20");
    EXPECT_EQ(tessaly::exporter::numberText(-0.5), "-0.5");
    // Values that are hard to print: a sum that needs 17 digits, a fraction without end in binary,
    // a large number and the smallest positive double. Each text must give back the identical
    // value.
    for (double value : {0.1 + 0.2, 1.0 / 3, 123456.789e10, 5e-324}) {
        const std::string text = tessaly::exporter::numberText(value);
        double back = 0;
        std::from_chars(text.data(), text.data() + text.size(), back);
        EXPECT_EQ(back, value) << text << " does not read back";
    }
}

// A spreadsheet may evaluate text that starts with =, +, -, @, a tab or a carriage return. Such
// text gets an apostrophe in front and is quoted even without a comma. Negative numbers are not
// affected, as numberText() writes them: -0.5 stays "-0.5".
TEST(ExportCsv, TextThatLooksLikeAFormulaStaysText)
{
    struct Case {
        std::string text, field;
    };
    const Case cases[] = {
        {"=1+2", "\"'=1+2\""},
        {"+44 20", "\"'+44 20\""},
        {"-2+3", "\"'-2+3\""},
        {"@SUM(A1:A9)", "\"'@SUM(A1:A9)\""},
        {"\t=1", "\"'\t=1\""},
        {"\r=1", "\"'\r=1\""},
        // Quotes inside are still doubled, and the whole field stays one field.
        {"=HYPERLINK(\"http://x\",\"a,b\")", "\"'=HYPERLINK(\"\"http://x\"\",\"\"a,b\"\")\""},
        // Only the first character matters; ordinary names are written as before.
        {"Stoke-on-Trent", "Stoke-on-Trent"},
        {"Bristol, City of", "\"Bristol, City of\""},
        {"E06000001", "E06000001"},
        {"2021-08-04", "2021-08-04"},
        {"", ""},
        {"'quoted'", "'quoted'"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(tessaly::exporter::csvTextField(c.text), c.field) << c.text;
}

TEST(ExportCsv, Arguments)
{
    // The parser expects the program's name first, as in a real command line. The list is taken by
    // value, so the caller's copy stays as it was for the failure messages.
    auto parse = [](QStringList args) {
        args.prepend(QStringLiteral("tessaly-export"));
        return tessaly::exporter::parseArguments(args);
    };
    struct Good {
        QStringList args;
        std::vector<std::string> ages;
        std::string search;
    };
    // Without --ages the band is 10_14, while an empty --ages= selects none. Bands come back in a
    // fixed order and not as typed: "90+,00_04" gives 00_04 first. A comma in the search text is
    // kept.
    const Good good[] = {
        {{}, {"10_14"}, ""},
        {{"--ages", "05_09,10_14"}, {"05_09", "10_14"}, ""},
        {{"--ages", "90+,00_04", "--search", "Hull"}, {"00_04", "90+"}, "Hull"},
        {{"--ages=", "--search=a,b"}, {}, "a,b"},
    };
    for (const auto &c : good) {
        const auto parsed = parse(c.args);
        // Asserted before std::get, which would throw on a usage error and hide which arguments
        // were at fault.
        ASSERT_TRUE(std::holds_alternative<ExportOptions>(parsed)) << c.args.join(' ').toStdString();
        EXPECT_EQ(std::get<ExportOptions>(parsed).ages, c.ages);
        EXPECT_EQ(std::get<ExportOptions>(parsed).search, c.search);
    }
    // In turn: a misspelt band, a band given twice, an incomplete band, an unknown option, a stray
    // argument and an empty store path.
    const QStringList bad[] = {
        {"--ages", "10-14"}, {"--ages", "10_14,10_14"}, {"--ages", "90"}, {"--colour"}, {"extra"}, {"--store="},
    };
    for (const auto &args : bad)
        EXPECT_TRUE(std::holds_alternative<UsageError>(parse(args))) << args.join(' ').toStdString();
    EXPECT_TRUE(std::get<ExportOptions>(parse({"--store", "/tmp/x.sqlite"})).store == "/tmp/x.sqlite");

    // The list's sort order: a column, optionally reversed; without --order the search's order.
    using tessaly::stats::SortColumn;
    using tessaly::stats::SortOrder;
    struct Order {
        QStringList args;
        // Empty means that the areas stay in the order of the search, which is different from
        // asking for any column.
        std::optional<SortOrder> order;
    };
    const Order orders[] = {
        {{}, std::nullopt},
        {{"--order", "name"}, SortOrder{SortColumn::Name, false}},
        {{"--order", "rate", "--reverse"}, SortOrder{SortColumn::Rate, true}},
        {{"--order=growth"}, SortOrder{SortColumn::Growth, false}},
    };
    for (const auto &c : orders) {
        const auto parsed = parse(c.args);
        ASSERT_TRUE(std::holds_alternative<ExportOptions>(parsed)) << c.args.join(' ').toStdString();
        EXPECT_EQ(std::get<ExportOptions>(parsed).order, c.order) << c.args.join(' ').toStdString();
    }
    // Column names are case-sensitive, --order needs a value, --reverse needs --order, and an
    // export of a single area has no list to sort.
    const QStringList badOrders[] = {
        {"--order", "Rate"}, {"--order"}, {"--reverse"}, {"--area", "E1", "--order", "name"}};
    for (const auto &args : badOrders)
        EXPECT_TRUE(std::holds_alternative<UsageError>(parse(args))) << args.join(' ').toStdString();

    // A week needs a real calendar date and goes with no other kind of export.
    EXPECT_EQ(std::get<ExportOptions>(parse({"--week-ending", "2021-02-28", "--ages", "90+"})).weekEnding,
              "2021-02-28");
    // 2021 is no leap year, so 02-29 is refused although it has the right form. The other forms
    // fail because year, month and day need four, two and two digits with nothing after them.
    const QStringList badWeeks[] = {
        {"--week-ending", "2021-02-29"},
        {"--week-ending", "21-02-28"},
        {"--week-ending", "2021-2-28"},
        {"--week-ending", "2021-02-28T00:00"},
        {"--week-ending="},
        {"--week-ending", "2021-02-28", "--search", "a"},
        {"--week-ending", "2021-02-28", "--area", "E1"},
        {"--week-ending", "2021-02-28", "--compare", "E1"},
        {"--week-ending", "2021-02-28", "--order", "rate"},
    };
    for (const auto &args : badWeeks)
        EXPECT_TRUE(std::holds_alternative<UsageError>(parse(args))) << args.join(' ').toStdString();
}

TEST(ExportTool, WritesTheSearchResultsAndTheirStatistics)
{
    StatsStore store;
    store.name("E1", "Avon");
    store.name("E2", "Bristol, City of");
    store.name("E3", "Bath");
    store.name("E4", "Bude"); // no case rows
    // Both bands together make 250000 people, so 35 cases in Bath give a rate of 14 and 3 in
    // Bristol a rate of 1.2.
    for (const char *code : {"E1", "E2", "E3"})
        store.populations(code, {{"05_09", 150000}, {"10_14", 100000}});
    // Rows are listed newest first: the first seven numbers are the current week, the next seven
    // the one before. The search for "B" does not match Avon, so none of its numbers may show up
    // in the output.
    store.cases("E1", "10_14", {10, 10, 10, 0, 0, 0, 0, 5, 5, 5, 5, 0, 0, 0});
    store.cases("E1", "05_09", {5, 5, 5, 5, 0, 0, 0, 10, 10, 10, 10, 0, 0, 0});
    store.cases("E2", "10_14", {3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    store.cases("E2", "05_09", std::vector<std::int32_t>(14, 0));
    store.cases("E3", "10_14", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14});
    store.cases("E3", "05_09", std::vector<std::int32_t>(14, 1));

    const ToolRun run =
        runExport({"--store", QString::fromStdString(store.file().string()), "--ages", "10_14,05_09", "--search", "B"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Bath: this week (1..7 and seven ones) 35, previous 77 + 7 = 84; Bristol: 3 against 0.
    const std::string bathGrowth = tessaly::exporter::numberText((35.0 - 84.0) / 84.0);
    // The statistics describe growth, and Bude has none, so the count is 2 although three areas
    // are listed. Bath's negative growth falls in Below 0 and Bristol's infinity in Above 3, with
    // the empty buckets between them written out. Two values are too few for quintiles, which stay
    // 0.
    const std::string expected = "name,code,rate,growth\n"
                                 "Bath,E3,14," +
                                 bathGrowth +
                                 "\n"
                                 "\"Bristol, City of\",E2,1.2,Infinity\n"
                                 "Bude,E4,,\n"
                                 "\n"
                                 "statistic,value\n"
                                 "count,2\n"
                                 "median,Infinity\n" // the mean of the two
                                 "min," +
                                 bathGrowth +
                                 "\n"
                                 "max,Infinity\n"
                                 "secondQuintileLower,0\n"
                                 "thirdQuintileLower,0\n"
                                 "fourthQuintileLower,0\n"
                                 "topQuintileLower,0\n"
                                 "Below 0,1\n"
                                 "0 to 0.2,0\n"
                                 "0.2 to 0.5,0\n"
                                 "0.5 to 1,0\n"
                                 "1 to 1.5,0\n"
                                 "1.5 to 2,0\n"
                                 "2 to 3,0\n"
                                 "Above 3,1\n";
    EXPECT_EQ(run.out, expected);

    // Sorted as the list sorts by growth, highest first: Bristol (Infinity) before Bath; Bude
    // without a growth last.
    const ToolRun sorted = runExport({"--store", QString::fromStdString(store.file().string()), "--ages", "10_14,05_09",
                                      "--search", "B", "--order", "growth"});
    ASSERT_EQ(sorted.exitCode, 0) << sorted.err;
    // A blank line separates the areas from the statistics. Cutting at it also drops the newline
    // of the last area, so the expected text ends right after Bude's empty fields.
    EXPECT_EQ(sorted.out.substr(0, sorted.out.find("\n\n")),
              "name,code,rate,growth\n\"Bristol, City of\",E2,1.2,Infinity\nBath,E3,14," + bathGrowth + "\nBude,E4,,");
}

TEST(ExportTool, WritesNamesThatLookLikeFormulasAsText)
{
    StatsStore store;
    store.name("E1", "=HYPERLINK(\"http://example.invalid\",\"Avon\")");
    store.name("E2", "@Bath");
    store.name("E3", "Bude");
    // No case rows were stored, so rate and growth are empty in each line, and the names alone are
    // tested.
    const ToolRun run = runExport({"--store", QString::fromStdString(store.file().string())});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The 1 added keeps the newline of the last area, so that each line can be looked up together
    // with its end.
    const std::string areas = run.out.substr(0, run.out.find("\n\n") + 1);
    EXPECT_NE(areas.find("\"'=HYPERLINK(\"\"http://example.invalid\"\",\"\"Avon\"\")\",E1,,\n"), std::string::npos)
        << areas;
    EXPECT_NE(areas.find("\"'@Bath\",E2,,\n"), std::string::npos) << areas;
    EXPECT_NE(areas.find("\nBude,E3,,\n"), std::string::npos) << areas;
}

TEST(ExportTool, RefusesBadBandsAndMissingStores)
{
    StatsStore store;
    const QString path = QString::fromStdString(store.file().string());
    struct Case {
        const char *name;
        QStringList args;
        const char *message;
    };
    const Case cases[] = {
        {"bad band", {"--store", path, "--ages", "10_15"}, "unknown age band \"10_15\""},
        {"missing store", {"--store", path + "-missing"}, "cannot open the store"},
        {"unknown option", {"--store", path, "--sort", "rate"}, "sort"},
    };
    // A failed run has exit code 2, explains itself on the error output and writes nothing to the
    // normal output, so a redirected file holds no partial table.
    for (const auto &c : cases) {
        const ToolRun run = runExport(c.args);
        EXPECT_EQ(run.exitCode, 2) << c.name;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.name << ": " << run.err;
        EXPECT_TRUE(run.out.empty()) << c.name;
    }
    const ToolRun help = runExport({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("--ages"), std::string::npos);
}

TEST(ExportTool, WritesEveryAreasWeekAndEngland)
{
    StatsStore store;
    struct AreaRows {
        std::string code, name;
        // Without a population an area still gets its cases and growth, but its rate is left
        // empty.
        std::optional<std::int32_t> population; // of each selected band
    };
    const std::vector<AreaRows> areas = {
        {"E09000012", "Hackney and City of London", 40000},
        {"E06000052", "Cornwall and Isles of Scilly", 30000},
        {"E06000001", "=Hartlepool", std::nullopt}, // no population: no rate, and not in England's sum
    };
    // 30 days up to 2021-11-30 for the two selected bands, and a band not selected.
    const int days = 30;
    // Sums the two selected bands per day. The tool's output is compared with figures built from
    // this map and not from the store.
    std::map<std::pair<std::string, int>, std::int64_t> selectedOnDay; // (code, days before the newest)
    for (std::size_t a = 0; a < areas.size(); ++a) {
        store.name(areas[a].code, areas[a].name);
        if (areas[a].population)
            store.populations(areas[a].code, {{"05_09", *areas[a].population}, {"10_14", *areas[a].population}});
        for (const char *band : {"05_09", "10_14", "50_54"}) {
            std::vector<std::int32_t> newestFirst;
            for (int d = 0; d < days; ++d) {
                // Cornwall has nothing in the newest nine days: no figures for the newest week.
                const bool quiet = a == 1 && d < 9;
                // The second character of the band shifts the pattern, so bands differ. For the
                // first area's newest day '5' is 53 and gives 9, '0' is 48 and gives 4, and the
                // map gets 13.
                newestFirst.push_back(quiet ? 0 : std::int32_t((a * 7 + std::size_t(d) * 3 + band[1]) % 11));
                // The third band is stored but left out of the sums, so the test fails if the tool
                // counts bands that were not asked for.
                if (std::string(band) != "50_54")
                    selectedOnDay[{areas[a].code, d}] += newestFirst.back();
            }
            if (a == 1)
                newestFirst.erase(newestFirst.begin(), newestFirst.begin() + 9);
            // Cornwall's nine newest entries were removed, not stored as zeros, because missing
            // rows and rows of 0 cases are exported differently. Its newest date moves back by the
            // same nine days, to 2021-11-21, so the remaining rows keep their dates.
            store.cases(areas[a].code, band, newestFirst, a == 1 ? "2021-11-21" : "2021-11-30");
        }
    }

    // The expected lines, summed here from the rows written above.
    const auto expectedFor = [&](int weeksBack) {
        std::string text = "areaCode,areaName,weekEnding,cases,rate,growth\n";
        const QDate end = QDate(2021, 11, 30).addDays(-7 * weeksBack);
        const std::string endText = end.toString(Qt::ISODate).toStdString();
        std::int64_t englandNow = 0, englandBefore = 0, englandPeople = 0;
        // Growth from nothing to something is infinite, and two weeks without cases count as no
        // change.
        const auto growth = [](std::int64_t now, std::int64_t before) {
            return before > 0 ? double(now - before) / double(before)
                              : (now > 0 ? std::numeric_limits<double>::infinity() : 0.0);
        };
        std::vector<std::string> lines;
        for (const auto &area : areas) {
            const int first = 7 * weeksBack;
            std::int64_t now = 0, before = 0;
            bool any = false;
            // Covers the chosen week and the one before it: two weeks back means days 14 to 20
            // against 21 to 27. Three weeks back, the earlier week would be days 28 to 34, but the
            // rows end at day 29, so it has two days.
            for (int d = first; d < first + 14 && d < days; ++d) {
                const bool quiet = area.code == "E06000052" && d < 9;
                (d < first + 7 ? now : before) += selectedOnDay[{area.code, d}];
                // Looks for rows, not cases, and in the chosen week alone. For the newest week
                // Cornwall has none on days 0 to 6, so its figures stay empty.
                any = any || (d < first + 7 && !quiet);
            }
            std::string line = tessaly::exporter::csvTextField(area.code) + "," +
                               tessaly::exporter::csvTextField(area.name) + "," + endText + ",";
            if (any) {
                line += std::to_string(now) + ",";
                if (area.population) {
                    // Both selected bands have the same population, hence twice the number.
                    const std::int64_t people = 2 * std::int64_t(*area.population);
                    line += tessaly::exporter::numberText(double(now) * 100000.0 / double(people));
                    // England adds up just the areas that have both rows in this week and a
                    // population. For the newest week that is Hackney alone, with 80000 people; in
                    // the other two weeks Cornwall joins it and makes 140000.
                    englandNow += now;
                    englandBefore += before;
                    englandPeople += people;
                }
                line += "," + tessaly::exporter::numberText(growth(now, before));
            } else {
                // Together with the comma after the date this leaves cases, rate and growth all
                // empty.
                line += ",,";
            }
            lines.push_back(line + "\n");
        }
        // Each line starts with its area code, so sorting the text sorts by code. England is
        // appended afterwards and stays last.
        std::sort(lines.begin(), lines.end()); // code order
        for (const auto &line : lines)
            text += line;
        return text + "E92000001,England," + endText + "," + std::to_string(englandNow) + "," +
               tessaly::exporter::numberText(double(englandNow) * 100000.0 / double(englandPeople)) + "," +
               tessaly::exporter::numberText(growth(englandNow, englandBefore)) + "\n";
    };
    // The newest week, one in the middle and the first whole week of the 30 days.
    for (int weeksBack : {0, 2, 3}) {
        // The weeks tested end on 2021-11-30, 2021-11-16 and 2021-11-09.
        const QString end = QDate(2021, 11, 30).addDays(-7 * weeksBack).toString(Qt::ISODate);
        const ToolRun run = runExport(
            {"--store", QString::fromStdString(store.file().string()), "--ages", "10_14,05_09", "--week-ending", end});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, expectedFor(weeksBack)) << end.toStdString();
    }
}
