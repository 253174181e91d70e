// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "store/newestcases.h"
#include "store/container.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <stop_token>
#include <string>
#include <vector>

using namespace tessaly;
using namespace tessaly::store;

namespace {

using CasesWhere = Predicate<AreaAgeDateCases>;

std::string day(int n)
{
    // 2021-10-01 plus n days, n < 92.
    static const int lengths[] = {31, 30, 31};
    int month = 10;
    for (const int length : lengths) {
        if (n < length)
            break;
        n -= length;
        ++month;
    }
    return "2021-" + std::to_string(month) + "-" + (n + 1 < 10 ? "0" : "") + std::to_string(n + 1);
}

// Rows that make a merge of bands go wrong if it can: bands with gaps, bands that end on other
// dates, one band without rows, dates the store keeps as text (which sort after every compact
// date), an empty date, and an area without rows.
void fill(Container &container)
{
    std::vector<AreaAgeDateCases> rows;
    for (int n = 0; n < 90; ++n) {
        rows.push_back({"00_04", "E1", n % 7 + 1, day(n)});
        if (n % 3 != 0)
            rows.push_back({"05_09", "E1", 100 + n, day(n)});
        if (n < 40)
            rows.push_back({"10_14", "E1", 200 + n, day(n)});
        if (n % 10 == 0)
            rows.push_back({"90+", "E1", 300 + n, day(n)});
        rows.push_back({"00_04", "E2", 400 + n, day(n)});
    }
    rows.push_back({"05_09", "E1", 901, "2021-1-5"});
    rows.push_back({"10_14", "E1", 902, "later"});
    rows.push_back({"90+", "E1", 903, ""});
    rows.push_back({"90+", "E3", 904, ""});
    rows.push_back({"10_14", "E4", 905, "2021-1-5"});
    rows.push_back({"00_04", "E4", 906, "2021-1-5"});
    rows.push_back({"00_04", "E9", 1, day(3)}); // another area's rows, never read for E1
    auto context = container.newBackgroundContext();
    std::size_t next = 0;
    context->batchInsert<AreaAgeDateCases>([&](AreaAgeDateCases &record) {
        if (next == rows.size())
            return false;
        record = rows[next++];
        return true;
    });
}

// What a plain fetch of the same rows gives.
NewestCaseReader::Rows fetched(Context &context, const std::string &code, const std::vector<std::string> &ages,
                               std::size_t limit)
{
    Query<AreaAgeDateCases> query;
    query.where = CasesWhere::equals(&AreaAgeDateCases::areaCode, code) && CasesWhere::in(&AreaAgeDateCases::age, ages);
    query.order = {{&AreaAgeDateCases::date, false}, {&AreaAgeDateCases::age, false}};
    query.limit = limit;
    NewestCaseReader::Rows rows;
    const auto records = context.fetch(query);
    for (const auto &record : records)
        rows.cases.push_back(record.cases);
    if (!records.empty() && !records.front().date.empty())
        rows.newestDate = records.front().date;
    return rows;
}

} // namespace

// Through the index by band or in the key's order, the reader returns what a fetch with the same
// order and limit returns.
TEST(NewestCaseReader, ReadsWhatAFetchWithTheSameOrderAndLimitReads)
{
    test::TempStoreDir dir;
    const auto container = Container::open(dir.file());
    fill(*container);
    const std::vector<std::vector<std::string>> selections = {
        {"00_04"},
        {"05_09"},
        {"10_14"},
        {"90+"},
        {"15_19"},
        {"05_09", "00_04"},
        {"00_04", "05_09", "10_14", "90+"},
        {"10_14", "15_19"},
        {"10_14", "10_14", "00_04"},
        {"90+", "05_09"},
    };
    const std::vector<std::size_t> limits = {0, 1, 2, 7, 30, 62, 124, 248, 1000};
    for (const bool indexed : {false, true}) {
        if (indexed) {
            ASSERT_TRUE(container->buildCasesByBandIndex());
        }
        auto context = container->newBackgroundContext();
        context->run([&] {
            const Context::ReadTransaction snapshot(*context);
            for (const auto &ages : selections) {
                NewestCaseReader reader(*context, ages);
                EXPECT_EQ(reader.readsByBand(), indexed);
                NewestCaseReader::Rows rows;
                for (const char *code : {"E1", "E2", "E3", "E4", "E5"})
                    for (const std::size_t limit : limits) {
                        reader.read(code, limit, rows);
                        const auto expected = fetched(*context, code, ages, limit);
                        std::string label = std::string(indexed ? "by band" : "key order") + ", " + code + ", limit " +
                                            std::to_string(limit) + ", bands";
                        for (const auto &age : ages)
                            label += " " + age;
                        EXPECT_EQ(rows.cases, expected.cases) << label;
                        EXPECT_EQ(rows.newestDate, expected.newestDate) << label;
                    }
            }
        });
    }
}

namespace {

std::vector<AreaAgeDateCases> allRows(Context &context)
{
    return context.fetch<AreaAgeDateCases>(
        {{},
         {{&AreaAgeDateCases::areaCode, true}, {&AreaAgeDateCases::date, true}, {&AreaAgeDateCases::age, true}},
         0});
}

} // namespace

// A store whose case table lacks the index (an earlier version's, or one whose first import has
// not ended) opens with every row, and gains the index once, keeping them.
TEST(NewestCaseReader, AStoreWithoutTheIndexOpensAndGainsItWithoutLosingRows)
{
    test::TempStoreDir dir;
    std::vector<AreaAgeDateCases> before;
    {
        const auto container = Container::open(dir.file());
        fill(*container);
        EXPECT_FALSE(container->hasCasesByBandIndex());
        before = allRows(container->toolContext());
    }
    const auto container = Container::open(dir.file());
    EXPECT_FALSE(container->hasCasesByBandIndex());
    EXPECT_EQ(allRows(container->toolContext()), before);

    std::stop_source stop;
    stop.request_stop();
    EXPECT_FALSE(container->buildCasesByBandIndex(stop.get_token()));
    EXPECT_FALSE(container->hasCasesByBandIndex());

    EXPECT_TRUE(container->buildCasesByBandIndex());
    EXPECT_TRUE(container->hasCasesByBandIndex());
    EXPECT_TRUE(container->buildCasesByBandIndex()); // already there: nothing to do
    EXPECT_EQ(allRows(container->toolContext()), before);

    // Writes after it keep it up to date, and it outlives the next opening.
    container->toolContext().run([&] {
        container->toolContext().insert(AreaAgeDateCases{"00_04", "E1", 77, day(91)});
        container->toolContext().save();
    });
    const auto reopened = Container::open(dir.file());
    EXPECT_TRUE(reopened->hasCasesByBandIndex());
    auto context = reopened->newBackgroundContext();
    context->run([&] {
        NewestCaseReader reader(*context, {"00_04"});
        ASSERT_TRUE(reader.readsByBand());
        NewestCaseReader::Rows rows;
        reader.read("E1", 2, rows);
        EXPECT_EQ(rows.cases, (std::vector<std::int32_t>{77, 6}));
        EXPECT_EQ(rows.newestDate, day(91));
    });
}

TEST(NewestCaseReader, AReadOnlyStoreIsReadWithoutTheIndexAndNeverGainsIt)
{
    test::TempStoreDir dir;
    {
        const auto container = Container::open(dir.file());
        fill(*container);
    }
    const auto container = Container::open(dir.file(), Container::OpenMode::ReadOnly);
    EXPECT_FALSE(container->buildCasesByBandIndex());
    EXPECT_FALSE(container->hasCasesByBandIndex());
    auto context = container->newReadOnlyContext();
    context->run([&] {
        NewestCaseReader reader(*context, {"00_04", "05_09"});
        EXPECT_FALSE(reader.readsByBand());
        NewestCaseReader::Rows rows;
        reader.read("E2", 3, rows);
        EXPECT_EQ(rows.cases, (std::vector<std::int32_t>{489, 488, 487}));
        EXPECT_EQ(rows.newestDate, day(89));
    });
}
