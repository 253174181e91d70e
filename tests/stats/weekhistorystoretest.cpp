// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "stats/weekhistory.h"
#include "storefixture.h"

#include <gtest/gtest.h>

using tessaly::stats::readWeekHistory;
using tessaly::stats::WeekHistory;
using tessaly::test::StatsStore;

namespace {

// Every call reads through a background context of its own, inside run(). The result is empty when
// the read was stopped, which differs from a history without rows.
std::optional<WeekHistory> read(StatsStore &store, const std::vector<std::string> &ages, std::stop_token stop = {})
{
    auto context = store.container()->newBackgroundContext();
    return context->run([&] { return readWeekHistory(*context, ages, stop); });
}

} // namespace

TEST(ReadWeekHistory, SumsTheSelectedBandsOfEveryStoredArea)
{
    StatsStore store;
    // Stored before Avon, so that code order cannot come from the order of insertion.
    store.name("E2", "Bath");
    store.name("E1", "Avon");
    store.populations("E1", {{"05_09", 100000}, {"10_14", 150000}});
    // Bath has rows but no population for 10_14: figures without a rate.
    store.populations("E2", {{"05_09", 20000}});
    // 21 days up to 2021-11-30: 2 a day in 05_09 and 3 in 10_14, and a band not selected.
    store.cases("E1", "05_09", std::vector<std::int32_t>(21, 2));
    store.cases("E1", "10_14", std::vector<std::int32_t>(21, 3));
    store.cases("E1", "50_54", std::vector<std::int32_t>(21, 7777));
    store.cases("E2", "10_14", std::vector<std::int32_t>(7, 1));

    const auto history = read(store, {"05_09", "10_14"});
    ASSERT_TRUE(history);
    ASSERT_EQ(history->areas().size(), 2u);
    EXPECT_EQ(history->areas()[0].code, "E1") << "in code order";
    EXPECT_EQ(history->areas()[0].population, 250000);
    EXPECT_EQ(history->areas()[1].population, std::nullopt);
    EXPECT_EQ(history->newestDate(), "2021-11-30");
    // The 21 days begin on 2021-11-10, which gives exactly three whole weeks, listed oldest first.
    EXPECT_EQ(history->weekEndings("2021-11-30"), (std::vector<std::string>{"2021-11-16", "2021-11-23", "2021-11-30"}));

    const auto figures = history->figures("2021-11-30");
    // 7 x (2 + 3) = 35. Had the band 50_54 slipped in, its 7777 a day would be plain to see. The
    // week before has the same sum, hence the growth of 0.
    EXPECT_EQ(figures[0].cases, 35);
    EXPECT_EQ(figures[0].rate, 35 * 100000.0 / 250000.0);
    EXPECT_EQ(figures[0].growth, 0.0);
    EXPECT_EQ(figures[1].cases, 7);
    // One selected band without a population makes the whole population unknown. Bath's 20,000 for
    // 05_09 is not used as a partial figure.
    EXPECT_EQ(figures[1].rate, std::nullopt);
    // Bath's seven rows all fall in this week, so it rises from nothing to 7.
    EXPECT_EQ(figures[1].growth, std::numeric_limits<double>::infinity());
    // England counts only the areas with a rate.
    EXPECT_EQ(history->england("2021-11-30").cases, 35);

    // Choosing no bands is a valid read: the areas are still listed, but no row counts and there
    // is no newest date.
    const auto none = read(store, {});
    ASSERT_TRUE(none);
    EXPECT_EQ(none->areas().size(), 2u);
    EXPECT_EQ(none->newestDate(), std::nullopt);
}

TEST(ReadWeekHistory, StopsWhenAsked)
{
    StatsStore store;
    store.name("E1", "Avon");
    store.cases("E1", "10_14", std::vector<std::int32_t>(10000, 1));
    std::stop_source stop;
    // The request is made before the read begins, so the outcome does not depend on how fast
    // 10,000 rows are read.
    stop.request_stop();
    EXPECT_FALSE(read(store, {"10_14"}, stop.get_token()));
}
