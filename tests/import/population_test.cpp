// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The population rows and the population import.

#include "import/dataupdater.h"
#include "import/errors.h"
#include "import/population.h"
#include "store/container.h"
#include "support/testsupport.h"
#include "tools/sampleservice/world.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

using namespace tessaly;
using namespace tessaly::importer;

namespace {

// Checks population reading at two levels: single rows go through parsePopulationLine against a
// table, and whole files go through DataUpdater into a store. The fixture writes text to a file in
// a temporary directory, imports it and reads the store back as a map from area code and age to
// population. Imports within one test share that store, so a test can import twice or compare the
// map before and after a failure. A new fixture is built for each test, so nothing carries over
// between tests.
struct RowCase {
    const char *name;
    std::string line;
    std::optional<store::AreaAgeDemographics> record; // absent: skipped
    bool fails = false;
};

TEST(PopulationLine, Table)
{
    using R = store::AreaAgeDemographics;
    // The row order is category, code, gender, age, number, while the record starts with the age.
    // The number is checked before a row is skipped: "TOTAL,E1,ALL,ALL,12x" is an error, not an
    // absent record. With the trailing comma, the last field is "12,", which is not a number.
    const std::vector<RowCase> cases = {
        {"stored row", "AGE_ONLY,E06000001,ALL,00_04,1200", R{"00_04", "E06000001", 1200}},
        {"other gender", "AGE_ONLY,E06000001,MALE,00_04,600", std::nullopt},
        {"other category", "AGE_GROUP,E06000001,ALL,00_59,600", std::nullopt},
        {"gender in quotes is another gender", "AGE_ONLY,E1,\"ALL\",00_04,6", std::nullopt},
        {"plus sign", "AGE_ONLY,E1,ALL,90+,+7", R{"90+", "E1", 7}},
        {"minus sign", "AGE_ONLY,E1,ALL,90+,-5", R{"90+", "E1", -5}},
        {"largest value", "AGE_ONLY,E1,ALL,90+,2147483647", R{"90+", "E1", 2147483647}},
        {"quoted code keeps its quotes", "AGE_ONLY,\"E1,x\",ALL,00_04,3", R{"00_04", "\"E1,x\"", 3}},
        {"not a number", "AGE_ONLY,E1,ALL,00_04,12x", std::nullopt, true},
        {"not a number in a skipped row", "AGE_ONLY,E1,FEMALE,00_04,12x", std::nullopt, true},
        {"not a number in another category", "TOTAL,E1,ALL,ALL,12x", std::nullopt, true},
        {"out of range", "AGE_ONLY,E1,ALL,00_04,2147483648", std::nullopt, true},
        {"empty population", "AGE_ONLY,E1,ALL,00_04,", std::nullopt, true},
        {"trailing comma", "AGE_ONLY,E1,ALL,00_04,12,", std::nullopt, true},
        {"four fields", "AGE_ONLY,E1,ALL,12", std::nullopt, true},
        {"six fields", "AGE_ONLY,E1,ALL,00_04,12,3", std::nullopt, true},
        {"spaces only", "     ", std::nullopt, true},
    };
    for (const RowCase &c : cases) {
        if (c.fails) {
            try {
                parsePopulationLine(c.line);
                // ADD_FAILURE records the failure without throwing, so the handler below does not
                // see it. An exception of another type leaves the loop and fails the test.
                ADD_FAILURE() << c.name << ": no error";
            } catch (const DataUpdateError &error) {
                EXPECT_EQ(error, DataUpdateError::unexpectedValueCount()) << c.name;
            }
        } else {
            EXPECT_EQ(parsePopulationLine(c.line), c.record) << c.name;
        }
    }
}

class PopulationImport : public ::testing::Test {
protected:
    // The directory must be declared before the controller: members are built in declaration
    // order, and the store opens a file inside it.
    PopulationImport() : controller(store::Container::open(dir.file())) {}

    std::string writeFile(const std::string &text)
    {
        // The counter gives population1.csv, population2.csv and so on, so a later import in the
        // same test reads its own file.
        const auto path = dir.path() / ("population" + std::to_string(++files) + ".csv");
        // Binary mode keeps "\r\n" and "\n" as the test wrote them. The unnamed stream closes at
        // the end of the statement, so the text is on disk before the path is returned.
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }
    void import(const std::string &file)
    {
        // A new updater for each import leaves the store as the only state that one import hands
        // to the next. An empty file name selects the bundled file.
        DataUpdater updater(controller, {.settingsFile = {}, .populationFile = file, .log = nullptr});
        updater.importPopulation();
    }
    std::map<std::pair<std::string, std::string>, int> stored()
    {
        std::map<std::pair<std::string, std::string>, int> out;
        for (const auto &r : controller.container()->toolContext().fetch<store::AreaAgeDemographics>())
            out[{r.areaCode, r.age}] = r.population;
        return out;
    }
    template <typename E> void expectFailure(const std::string &text, const E &expected)
    {
        // The type E comes from the expected error, so the handler takes that type alone and
        // anything else fails the test as an uncaught exception.
        try {
            import(writeFile(text));
            ADD_FAILURE() << "no error for:\n" << text;
        } catch (const E &error) {
            EXPECT_EQ(error, expected);
        }
    }

    test::TempStoreDir dir;
    store::StoreHandle controller;
    int files = 0;
};

const std::string kHeader = "category,areaCode,gender,age,population\n";

TEST_F(PopulationImport, StoresOnlyFiveYearBandsOfAllGenders)
{
    import(writeFile(kHeader + "AGE_ONLY,E1,ALL,00_04,1200\r\n"
                               "AGE_ONLY,E1,MALE,00_04,600\n"
                               "AGE_ONLY,E1,ALL,90+,30\n"
                               "\n"
                               "ALL_AGES,E1,ALL,ALL,1230\n"
                               "AGE_ONLY,E2,ALL,00_04,7"));
    // The MALE row and the ALL_AGES row are gone. The empty line is passed over, and the last row
    // counts although no line break ends it.
    const std::map<std::pair<std::string, std::string>, int> expected = {
        {{"E1", "00_04"}, 1200}, {{"E1", "90+"}, 30}, {{"E2", "00_04"}, 7}};
    EXPECT_EQ(stored(), expected);
}

TEST_F(PopulationImport, RepeatedImportKeepsOneRecordPerKeyWithTheNewValues)
{
    import(writeFile(kHeader + "AGE_ONLY,E1,ALL,00_04,1200\nAGE_ONLY,E1,ALL,05_09,1300\n"));
    import(writeFile(kHeader + "AGE_ONLY,E1,ALL,00_04,1250\nAGE_ONLY,E1,ALL,05_09,1300\n"));
    const std::map<std::pair<std::string, std::string>, int> expected = {{{"E1", "00_04"}, 1250},
                                                                         {{"E1", "05_09"}, 1300}};
    EXPECT_EQ(stored(), expected);
}

TEST_F(PopulationImport, FailuresLeaveTheStoreAsItWas)
{
    import(writeFile(kHeader + "AGE_ONLY,E1,ALL,00_04,1200\n"));
    const auto before = stored();

    expectFailure("category,areaCode,gender,age\nAGE_ONLY,E1,ALL,00_04,5\n",
                  DataUpdateError::unexpectedColumnHeaders());
    expectFailure("AGE_ONLY,E1,ALL,00_04,5\n", DataUpdateError::unexpectedColumnHeaders());
    // Rows before the bad one are not saved either.
    expectFailure(kHeader + "AGE_ONLY,E1,ALL,00_04,99\nAGE_ONLY,E9,ALL,05_09,1\nAGE_ONLY,E1,MALE,00_04,12x\n",
                  DataUpdateError::unexpectedValueCount());
    // A line of spaces is not an empty line: it arrives as a row with one field and fails the
    // import, which also discards the good row before it.
    expectFailure(kHeader + "AGE_ONLY,E1,ALL,00_04,99\n   \n", DataUpdateError::unexpectedValueCount());
    EXPECT_THROW(import((dir.path() / "missing.csv").string()), ReadError);

    EXPECT_EQ(stored(), before);
}

TEST_F(PopulationImport, EmptyFileChangesNothing)
{
    import(writeFile(kHeader + "AGE_ONLY,E1,ALL,00_04,1200\n"));
    // Even the missing header is no error when the file has no lines at all. The record from the
    // first import stays, so an import does not clear what its file leaves out.
    EXPECT_NO_THROW(import(writeFile("")));
    EXPECT_NO_THROW(import(writeFile(kHeader)));
    EXPECT_EQ(stored().size(), 1u);
}

// The bundled file is found by name, and by default it is the sample world's population.
TEST_F(PopulationImport, BundledFileMatchesTheSampleWorld)
{
    import({});
    const auto records = stored();
#ifdef TESSALY_SAMPLE_POPULATION
    const sampleservice::World world(
        {.seed = 1, .firstDate = "2020-03-01", .lastDate = "2020-03-01", .areaCount = 315});
    // Equal sizes together with the lookups below, which throw on a missing key, prove that the
    // store holds no record beyond those of the world.
    ASSERT_EQ(records.size(), world.areas().size() * sampleservice::World::fiveYearBands().size());
    for (std::size_t a = 0; a < world.areas().size(); ++a)
        for (const std::string &band : sampleservice::World::fiveYearBands())
            EXPECT_EQ(records.at({world.areas()[a].code, band}), world.population(a, band));
#else
    EXPECT_FALSE(records.empty());
#endif
}

} // namespace
