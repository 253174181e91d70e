// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "stats/arearates.h"
#include "stats/search.h"
#include "storefixture.h"

#include <gtest/gtest.h>

#include <tuple>

using tessaly::stats::AreaRates;
using tessaly::stats::RatedAreas;
using tessaly::test::StatsStore;

namespace {

// Areas whose names differ in letter case, accents and spacing, with rows that differ per band and
// end on different dates, one area without rows and one without population.
void fill(StatsStore &store)
{
    const std::pair<const char *, const char *> names[] = {
        {"E1", "Avon"},     {"E2", "Bath"},        {"E3", "Bristol"},   {"E4", "Hüllhorst"}, {"E5", "HULL"},
        {"E6", "Solihull"}, {"E7", "Under_score"}, {"E8", "100% Town"}, {"E9", "Zennor"},
    };
    for (const auto &[code, name] : names)
        store.name(code, name);
    for (const char *code : {"E1", "E2", "E3", "E4", "E5", "E7", "E8"})
        store.populations(code, {{"05_09", 90000}, {"10_14", 250000}});
    const char *newest[] = {"2021-11-29", "2021-11-30", "2021-11-28", "2021-12-01", "2021-11-20", "2021-11-30"};
    int i = 0;
    for (const char *code : {"E1", "E2", "E3", "E4", "E5", "E6"}) {
        std::vector<std::int32_t> rows;
        for (int day = 0; day < 70; ++day)
            rows.push_back((day * 7 + i * 3) % 11);
        store.cases(code, "10_14", rows, newest[i]);
        rows.resize(std::size_t(20 + i * 9));
        store.cases(code, "05_09", rows, newest[(i + 2) % 6]);
        ++i;
    }
}

} // namespace

// The kept table, filtered in memory, gives what a search of the store followed by a computation
// of the listed areas' rates gives, for every text and selection.
TEST(AreaRates, FilteringTheTableMatchesSearchingTheStore)
{
    StatsStore store;
    fill(store);
    auto context = store.container()->newBackgroundContext();
    const std::vector<std::vector<std::string>> selections = {{}, {"10_14"}, {"05_09", "10_14"}, {"10_14", "05_09"}};
    const char *texts[] = {"", "b", "B", "hull", "HÜLL", "hü", "_", "%", "o", " ", "zz", "Zennor", "e", "E3", "e7"};
    for (const auto &ages : selections) {
        const auto table = context->run([&] { return tessaly::stats::computeAreaRates(*context, ages); });
        ASSERT_TRUE(table);
        EXPECT_EQ(table->ages, ages);
        for (const char *text : texts) {
            const RatedAreas filtered = tessaly::stats::filterAreaRates(*table, text);
            RatedAreas searched;
            context->run([&] {
                auto areas = tessaly::stats::fetchAreas(*context, text);
                if (ages.empty())
                    searched.areas = std::move(areas);
                else
                    searched = *tessaly::stats::computeRates(*context, std::move(areas), ages);
            });
            const std::string label = std::to_string(ages.size()) + " bands, text \"" + text + '"';
            EXPECT_EQ(filtered.areas, searched.areas) << label;
            EXPECT_EQ(filtered.lastDate, searched.lastDate) << label;
        }
    }
}

TEST(AreaRates, AStopRequestEndsTheComputationWithoutResult)
{
    StatsStore store;
    fill(store);
    auto context = store.container()->newBackgroundContext();
    std::stop_source stop;
    stop.request_stop();
    context->run([&] { EXPECT_FALSE(tessaly::stats::computeAreaRates(*context, {"10_14"}, stop.get_token())); });
}

// The rates read through the store's index by band are those read in its key's order, for bands
// with gaps, bands that end on other dates and a band without rows.
TEST(AreaRates, TheIndexByBandChangesNoFigure)
{
    StatsStore store;
    fill(store);
    std::vector<tessaly::store::AreaAgeDateCases> gappy;
    const QDate newest(2021, 11, 30);
    for (const char *code : {"E1", "E2", "E3"})
        for (int day = 0; day < 90; ++day)
            if (day % 4 != 1 && (day < 20 || day > 30))
                gappy.push_back({"00_04", code, day % 9, StatsStore::dateText(newest.addDays(-day))});
    store.write(gappy);
    for (const char *code : {"E1", "E2", "E3", "E4", "E5", "E7", "E8"})
        store.populations(code, {{"00_04", 70000}, {"15_19", 80000}});

    const std::vector<std::vector<std::string>> selections = {
        {"00_04"}, {"15_19"}, {"00_04", "10_14"}, {"05_09", "10_14", "00_04"}, {"15_19", "05_09"}};
    std::vector<AreaRates> inKeyOrder;
    auto context = store.container()->newBackgroundContext();
    for (const auto &ages : selections)
        inKeyOrder.push_back(*context->run([&] { return tessaly::stats::computeAreaRates(*context, ages); }));
    ASSERT_TRUE(store.container()->buildCasesByBandIndex());
    for (std::size_t i = 0; i < selections.size(); ++i) {
        const auto byBand = context->run([&] { return tessaly::stats::computeAreaRates(*context, selections[i]); });
        ASSERT_TRUE(byBand);
        ASSERT_EQ(byBand->areas.size(), inKeyOrder[i].areas.size());
        for (std::size_t a = 0; a < byBand->areas.size(); ++a) {
            const auto &[got, want] = std::tie(byBand->areas[a], inKeyOrder[i].areas[a]);
            const std::string label = want.area.id + " with " + std::to_string(selections[i].size()) + " bands";
            EXPECT_EQ(got.area, want.area) << label;
            EXPECT_EQ(got.newestDate, want.newestDate) << label;
        }
    }
    // The fixture reaches the cases that matter: rates from gappy rows, and none without rows.
    EXPECT_TRUE(inKeyOrder[0].areas[1].area.lastWeekCaseRate);
    EXPECT_FALSE(inKeyOrder[1].areas[0].area.lastWeekCaseRate);
}
