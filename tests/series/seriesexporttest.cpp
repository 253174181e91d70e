#include "csvexport/seriesexport.h"
#include "store/container.h"
#include "support/testsupport.h"

#include "support/exportrun.h"

#include <gtest/gtest.h>

#include <limits>
#include <sstream>

using namespace tessaly;

namespace {

using tessaly::test::runExport;
using tessaly::test::ToolRun;

TEST(SeriesCsv, RowsAndFigures)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::ostringstream out;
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
    auto parse = [](QStringList args) {
        args.prepend(QStringLiteral("tessaly-export"));
        return exporter::parseArguments(args);
    };
    const auto parsed = parse({"--area", "E06000001", "--ages", "90+,00_04"});
    ASSERT_TRUE(std::holds_alternative<exporter::ExportOptions>(parsed));
    EXPECT_EQ(std::get<exporter::ExportOptions>(parsed).area, "E06000001");
    EXPECT_EQ(std::get<exporter::ExportOptions>(parsed).ages, (std::vector<std::string>{"00_04", "90+"}));
    for (const QStringList &bad :
         {QStringList{"--area"}, QStringList{"--area="}, QStringList{"--area", "E1", "--search", "x"}})
        EXPECT_TRUE(std::holds_alternative<exporter::UsageError>(parse(bad))) << bad.join(' ').toStdString();
}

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
        context->insert(store::AreaAgeDemographics{"00_04", "E2", 1});
        // Seven days in E1, one of them on the first of June; another area and band alongside.
        const int cases[] = {1, 2, 3, 4, 5, 6, 7};
        for (int day = 0; day < 7; ++day) {
            const std::string date = "2021-05-" + std::to_string(27 + day);
            const std::string real = day < 5 ? date : "2021-06-0" + std::to_string(day - 4);
            context->insert(store::AreaAgeDateCases{"00_04", "E1", cases[day], real});
            context->insert(store::AreaAgeDateCases{"10_14", "E1", 1000, real});
            context->insert(store::AreaAgeDateCases{"00_04", "E2", 1000, real});
        }
        context->insert(store::AreaAgeDateCases{"05_09", "E1", 7, "2021-05-31"});
        context->save();
    }
    QString store() const { return QString::fromStdString(dir.file().string()); }

    test::TempStoreDir dir;
};

TEST_F(SeriesExport, WritesTheSeriesAndTheCasesSinceOfOneArea)
{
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

} // namespace
