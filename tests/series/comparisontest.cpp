// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "series/comparison.h"

#include "stats/storefixture.h"

#include <gtest/gtest.h>

#include <limits>

using namespace tessaly;
using namespace tessaly::series;
using Kind = ComparisonError::Kind;

namespace {

class CompareAreas : public ::testing::Test {
protected:
    void SetUp() override
    {
        store.name("E1", "Alpha");
        store.name("E2", "Beta");
        store.name("E3", "Gamma");
        store.populations("E1", {{"00_04", 60000}, {"05_09", 40000}});
        // Beta has no population record for 05_09.
        store.populations("E2", {{"00_04", 20000}});
        store.cases("E1", "00_04", {8, 7, 6, 5, 4, 3, 2, 1}, "2021-06-02");
        store.cases("E1", "05_09", {10}, "2021-06-02");
        store.cases("E1", "10_14", {1000}, "2021-06-02");
        store.cases("E2", "00_04", {4}, "2021-06-02");
        store.cases("E2", "05_09", {6}, "2021-06-02");
    }

    std::optional<std::variant<Comparison, ComparisonError>>
    read(const std::vector<std::string> &codes, const std::vector<std::string> &ages, std::stop_token stop = {})
    {
        auto context = store.container()->newBackgroundContext();
        return context->run([&] { return readComparison(*context, codes, ages, stop); });
    }
    Comparison compare(const std::vector<std::string> &codes, const std::vector<std::string> &ages)
    {
        auto result = read(codes, ages);
        if (!result || !std::holds_alternative<Comparison>(*result)) {
            ADD_FAILURE() << "no comparison";
            return {};
        }
        return std::get<Comparison>(*result);
    }

    test::StatsStore store;
};

std::vector<std::int32_t> lastWeekCases(const std::vector<DateCaseValue> &series)
{
    std::vector<std::int32_t> out;
    for (const auto &row : series)
        out.push_back(row.lastWeekCases);
    return out;
}

TEST_F(CompareAreas, EachAreaHasTheDetailsSeriesAndTheListFiguresInTheGivenOrder)
{
    const Comparison comparison = compare({"E3", "E2", "E1"}, {"00_04", "05_09"});
    EXPECT_EQ(comparison.ages, (std::vector<std::string>{"00_04", "05_09"}));
    ASSERT_EQ(comparison.areas.size(), 3u);

    // No rows at all: an empty series and no figures but counts of 0.
    const ComparedArea &gamma = comparison.areas[0];
    EXPECT_EQ(gamma.area.id, "E3");
    EXPECT_EQ(gamma.area.name, "Gamma");
    EXPECT_TRUE(gamma.series.empty());
    EXPECT_EQ(gamma.casesSince, (CasesSince{0, 0, std::nullopt, std::nullopt}));
    EXPECT_FALSE(gamma.area.lastWeekCaseRate);
    EXPECT_FALSE(gamma.area.lastWeekCaseGrowth);

    // Without a population for 05_09 the counts stay and every rate and share is absent.
    const ComparedArea &beta = comparison.areas[1];
    EXPECT_EQ(beta.area.id, "E2");
    EXPECT_EQ(beta.series, (std::vector<DateCaseValue>{{10, 10, std::nullopt, "2021-06-02"}}));
    EXPECT_EQ(beta.casesSince, (CasesSince{10, 10, std::nullopt, std::nullopt}));
    EXPECT_FALSE(beta.area.lastWeekCaseRate);
    EXPECT_EQ(beta.area.lastWeekCaseGrowth, 0.0);

    // Population 100,000: each rate equals its seven-row sum; 10_14 is not selected.
    const ComparedArea &alpha = comparison.areas[2];
    EXPECT_EQ(alpha.area.id, "E1");
    ASSERT_EQ(alpha.series.size(), 8u);
    EXPECT_EQ(alpha.series.front().date, "2021-05-26");
    EXPECT_EQ(alpha.series.back().date, "2021-06-02");
    EXPECT_EQ(alpha.series.back().cases, 18);
    EXPECT_EQ(lastWeekCases(alpha.series), (std::vector<std::int32_t>{1, 3, 6, 10, 15, 21, 28, 45}));
    for (const auto &row : alpha.series) {
        ASSERT_TRUE(row.lastWeekCaseRate) << row.date;
        EXPECT_DOUBLE_EQ(*row.lastWeekCaseRate, row.lastWeekCases) << row.date;
    }
    ASSERT_TRUE(alpha.casesSince);
    EXPECT_EQ(alpha.casesSince->casesMar2020, 46);
    EXPECT_EQ(alpha.casesSince->casesJun2021, 25);
    EXPECT_DOUBLE_EQ(*alpha.casesSince->proportionJun2021, 25.0 / 100000.0);
    // The list reads the newest 14 rows per band: nine rows, so both of its weeks are the same.
    EXPECT_EQ(alpha.area.lastWeekCaseRate, 46.0);
    EXPECT_EQ(alpha.area.lastWeekCaseGrowth, 0.0);
}

TEST_F(CompareAreas, OneBandAndNoBands)
{
    const Comparison one = compare({"E2"}, {"05_09"});
    ASSERT_EQ(one.areas.size(), 1u);
    EXPECT_EQ(one.areas[0].series, (std::vector<DateCaseValue>{{6, 6, std::nullopt, "2021-06-02"}}));
    // One row: both of the list's weeks are that row.
    EXPECT_EQ(one.areas[0].area.lastWeekCaseGrowth, 0.0);

    // As on the details screen: no bands, no series and no figures.
    const Comparison none = compare({"E1"}, {});
    ASSERT_EQ(none.areas.size(), 1u);
    EXPECT_TRUE(none.areas[0].series.empty());
    EXPECT_FALSE(none.areas[0].casesSince);
    EXPECT_FALSE(none.areas[0].area.lastWeekCaseRate);
    EXPECT_FALSE(none.areas[0].area.lastWeekCaseGrowth);
}

TEST_F(CompareAreas, BadListsOfCodes)
{
    struct Case {
        std::vector<std::string> codes;
        ComparisonError error;
    };
    const Case cases[] = {
        {{}, {Kind::NoAreas, ""}},
        {{"E1", "E2", "E3", "E4", "E5", "E6"}, {Kind::TooManyAreas, ""}},
        {{"E1", "E2", "E1"}, {Kind::RepeatedArea, "E1"}},
        {{"E1", "E9", "E2"}, {Kind::UnknownArea, "E9"}},
        // A code is matched exactly, not by its letters' case.
        {{"e1"}, {Kind::UnknownArea, "e1"}},
    };
    for (const auto &c : cases) {
        const auto result = read(c.codes, {"00_04"});
        ASSERT_TRUE(result);
        ASSERT_TRUE(std::holds_alternative<ComparisonError>(*result)) << c.codes.size();
        EXPECT_EQ(std::get<ComparisonError>(*result), c.error) << c.codes.size();
    }
    // Five codes are fine; the store need not know them for the check.
    EXPECT_FALSE(checkComparedCodes({"A", "B", "C", "D", "E"}));
}

TEST_F(CompareAreas, AStoppedReadGivesNothing)
{
    std::stop_source stop;
    stop.request_stop();
    EXPECT_FALSE(read({"E1"}, {"00_04"}, stop.get_token()));
}

} // namespace
