// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "stats/sortorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

using tessaly::stats::Area;
using tessaly::stats::SortColumn;
using tessaly::stats::sortedAreas;
using tessaly::stats::SortOrder;

namespace {

// Builds a test area. Without an explicit id the name doubles as the id, so the expected lists
// below can be read as names; a test passes its own id where areas share a name or where names
// compare equal after composition.
Area area(std::string name, std::optional<double> rate = std::nullopt, std::optional<double> growth = std::nullopt,
          std::string id = {})
{
    Area a;
    // The name must be copied here before the next line moves it away, because a moved-from string
    // no longer has a value to rely on.
    a.id = id.empty() ? name : id;
    a.name = std::move(name);
    a.lastWeekCaseRate = rate;
    a.lastWeekCaseGrowth = growth;
    return a;
}

// Reduces a result to its ids in list order, so one vector comparison checks both order and
// completeness, and a failure prints readable strings instead of whole records.
std::vector<std::string> ids(const std::vector<Area> &areas)
{
    std::vector<std::string> out;
    for (const auto &a : areas)
        out.push_back(a.id);
    return out;
}

using Ids = std::vector<std::string>;

} // namespace

// The rows pin three rules: tapping the current column flips the reverse flag, switching to Name
// clears it, and switching to Rate or Growth carries it over. So {Growth, true} tapped on Name
// gives {Name, false}, while {Name, true} tapped on Growth gives {Growth, true}.
TEST(SelectSortColumn, FollowsTheHeaderTable)
{
    struct Case {
        const char *name;
        SortOrder from;
        SortColumn tapped;
        SortOrder to;
    };
    const Case cases[] = {
        {"same column flips", {SortColumn::Rate, false}, SortColumn::Rate, {SortColumn::Rate, true}},
        {"same column flips back", {SortColumn::Rate, true}, SortColumn::Rate, {SortColumn::Rate, false}},
        {"name from rate", {SortColumn::Rate, false}, SortColumn::Name, {SortColumn::Name, false}},
        {"name resets reverse", {SortColumn::Growth, true}, SortColumn::Name, {SortColumn::Name, false}},
        {"name again reverses", {SortColumn::Name, false}, SortColumn::Name, {SortColumn::Name, true}},
        {"growth keeps reverse", {SortColumn::Name, true}, SortColumn::Growth, {SortColumn::Growth, true}},
        {"growth from reversed rate", {SortColumn::Rate, true}, SortColumn::Growth, {SortColumn::Growth, true}},
        {"rate from reversed name", {SortColumn::Name, true}, SortColumn::Rate, {SortColumn::Rate, true}},
        {"rate from growth", {SortColumn::Growth, false}, SortColumn::Rate, {SortColumn::Rate, false}},
    };
    for (const auto &c : cases) {
        // The trace adds the row's name to a failure message, since the line number alone would be
        // the same for every row. EXPECT, unlike ASSERT, lets the remaining rows run.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(tessaly::stats::selectSortColumn(c.from, c.tapped), c.to);
    }
    // The parentheses are needed because the preprocessor does not treat braces as grouping: the
    // comma inside them would otherwise split the macro's arguments.
    EXPECT_EQ(SortOrder{}, (SortOrder{SortColumn::Rate, false})) << "the list starts with the highest rate first";
}

// An unreversed order means A to Z for names but highest first for rate and growth, so the flag's
// meaning depends on the column.
TEST(SortedAreas, OrdersEachColumnBothWays)
{
    // No value repeats within a column, which leaves exactly one correct order per row. Growth
    // sorts as 2.0, 0.5, 0.1, -0.2, hence Derby, Adur, Bolton, Corby.
    const std::vector<Area> areas = {area("Bolton", 30.0, 0.1), area("Adur", 10.0, 0.5), area("Corby", 20.0, -0.2),
                                     area("Derby", 40.0, 2.0)};
    struct Case {
        const char *name;
        SortOrder order;
        Ids expected;
    };
    const Case cases[] = {
        {"names ascending", {SortColumn::Name, false}, {"Adur", "Bolton", "Corby", "Derby"}},
        {"names descending", {SortColumn::Name, true}, {"Derby", "Corby", "Bolton", "Adur"}},
        {"highest rate first", {SortColumn::Rate, false}, {"Derby", "Bolton", "Corby", "Adur"}},
        {"lowest rate first", {SortColumn::Rate, true}, {"Adur", "Corby", "Bolton", "Derby"}},
        {"highest growth first", {SortColumn::Growth, false}, {"Derby", "Adur", "Bolton", "Corby"}},
        {"lowest growth first", {SortColumn::Growth, true}, {"Corby", "Bolton", "Adur", "Derby"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ids(sortedAreas(areas, c.order)), c.expected);
    }
    EXPECT_EQ(ids(areas), (Ids{"Bolton", "Adur", "Corby", "Derby"})) << "the search's list is not reordered";
}

// Reversing swaps the groups of equal values but not the areas inside a group. By rate the groups
// are Alpha (9), then Zeta, Mu, Beta (5), then S1, S2 (1). Reversed, S1 still precedes S2 and Zeta
// still leads its group, whereas flipping the finished list would give S2, S1, Beta, Mu, Zeta,
// Alpha.
TEST(SortedAreas, EqualValuesKeepTheSearchOrder)
{
    // Same rate and growth under different names, delivered out of name order.
    const std::vector<Area> areas = {area("Zeta", 5.0, 1.0),       area("Alpha", 9.0, 3.0),
                                     area("Mu", 5.0, 1.0),         area("Beta", 5.0, 1.0),
                                     area("Same", 1.0, 0.0, "S1"), area("Same", 1.0, 0.0, "S2")};
    struct Case {
        const char *name;
        SortOrder order;
        Ids expected;
    };
    // S1 and S2 are both named "Same", so in the name rows they sit between Mu and Zeta and keep
    // their input order in either direction.
    const Case cases[] = {
        {"rate forward", {SortColumn::Rate, false}, {"Alpha", "Zeta", "Mu", "Beta", "S1", "S2"}},
        {"rate reversed", {SortColumn::Rate, true}, {"S1", "S2", "Zeta", "Mu", "Beta", "Alpha"}},
        {"growth forward", {SortColumn::Growth, false}, {"Alpha", "Zeta", "Mu", "Beta", "S1", "S2"}},
        {"growth reversed", {SortColumn::Growth, true}, {"S1", "S2", "Zeta", "Mu", "Beta", "Alpha"}},
        {"equal names forward", {SortColumn::Name, false}, {"Alpha", "Beta", "Mu", "S1", "S2", "Zeta"}},
        {"equal names reversed", {SortColumn::Name, true}, {"Zeta", "S1", "S2", "Mu", "Beta", "Alpha"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ids(sortedAreas(areas, c.order)), c.expected);
    }
}

// With no rate or growth on either side, the name decides, and the reverse flag applies to that
// fallback too. Names compare without case folding: B (66), Y (89), Z (90), a (97), É (201), which
// puts "adur" after "Zed".
TEST(SortedAreas, MissingValuesAreOrderedByName)
{
    const std::vector<Area> areas = {area("York"), area("adur"), area("Bath"), area("Écija"), area("Zed")};
    EXPECT_EQ(ids(sortedAreas(areas, {SortColumn::Rate, false})), (Ids{"Bath", "York", "Zed", "adur", "Écija"}));
    EXPECT_EQ(ids(sortedAreas(areas, {SortColumn::Rate, true})), (Ids{"Écija", "adur", "Zed", "York", "Bath"}));
    EXPECT_EQ(ids(sortedAreas(areas, {SortColumn::Growth, false})), (Ids{"Bath", "York", "Zed", "adur", "Écija"}));
    EXPECT_EQ(ids(sortedAreas(areas, {SortColumn::Growth, true})), (Ids{"Écija", "adur", "Zed", "York", "Bath"}));
}

// nameLessThan is a strict comparison, so equal names must answer false whichever comes first.
TEST(SortedAreas, NamesCompareByCodePointAfterComposition)
{
    struct Case {
        const char *name;
        std::string x, y;
        bool less;
    };
    // The accented literal is split in two because a hex escape takes in every hex digit that
    // follows, and "a" is one. Comparing raw bytes would fail the row "decomposed vs composed":
    // its left side starts with a plain e (0x65), below 0xC3, and would count as less. Composed, é
    // is 233 and ú is 250, so the last row holds.
    const Case cases[] = {
        {"capital before small", "Zulu", "alpha", true},
        {"small after capital", "alpha", "Zulu", false},
        {"prefix first", "Barn", "Barnet", true},
        {"longer after prefix", "Barnet", "Barn", false},
        {"equal", "Barn", "Barn", false},
        {"accented after plain ASCII",
         "\xC3\xA9"
         "a",
         "z", false},
        // "é" composed and as "e" + combining acute are the same name after composition.
        {"composed vs decomposed", "\xC3\xA9", "e\xCC\x81", false},
        {"decomposed vs composed", "e\xCC\x81", "\xC3\xA9", false},
        {"decomposed before a later letter", "e\xCC\x81", "\xC3\xBA", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(tessaly::stats::nameLessThan(c.x, c.y), c.less);
    }
    // Equal names after composition keep their order in both directions.
    const std::vector<Area> areas = {area("e\xCC\x81", 1.0, 1.0, "first"), area("\xC3\xA9", 1.0, 1.0, "second")};
    EXPECT_EQ(ids(sortedAreas(areas, {SortColumn::Name, false})), (Ids{"first", "second"}));
    EXPECT_EQ(ids(sortedAreas(areas, {SortColumn::Name, true})), (Ids{"first", "second"}));
}

// NaN answers false to every less-than or greater-than comparison, so area A has no defined place
// among the others. The test therefore fixes the relative order of B, C and D, and separately
// checks that no record is lost.
TEST(SortedAreas, NaNIsNeverSeparatedButAllRecordsStay)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<Area> areas = {area("A", 1.0, nan), area("B", 1.0, inf), area("C", 1.0, 0.5),
                                     area("D", 1.0, -1.0)};
    const auto sorted = sortedAreas(areas, {SortColumn::Growth, false});
    ASSERT_EQ(sorted.size(), areas.size());
    auto sortedIds = ids(sorted);
    auto withoutNaN = sortedIds;
    // A is taken out before the order is checked, so the test passes wherever the sort happens to
    // leave it.
    std::erase(withoutNaN, "A");
    EXPECT_EQ(withoutNaN, (Ids{"B", "C", "D"})) << "infinite growth is the highest";
    std::sort(sortedIds.begin(), sortedIds.end());
    EXPECT_EQ(sortedIds, (Ids{"A", "B", "C", "D"}));
}

TEST(SortedAreas, MixedPresentAndAbsentValuesKeepEveryRecord)
{
    // The comparator is not a consistent order here; the sort must still finish with every record.
    std::mt19937 random(7);
    // The fixed seed repeats the data from run to run. About a third of the records have no rate,
    // and drawing from 50 names and 20 rates makes duplicates plentiful among 300 records.
    std::vector<Area> areas;
    for (int i = 0; i < 300; ++i) {
        const bool hasRate = random() % 3 != 0;
        areas.push_back(area("Area " + std::to_string(random() % 50),
                             hasRate ? std::optional<double>(random() % 20) : std::nullopt, std::nullopt,
                             "id" + std::to_string(i)));
    }
    for (const SortOrder order : {SortOrder{SortColumn::Rate, false}, SortOrder{SortColumn::Rate, true}}) {
        auto sortedIds = ids(sortedAreas(areas, order));
        auto inputIds = ids(areas);
        // Both id lists are sorted as text, so "id10" precedes "id2" in each and they still match.
        // Since every id is unique, a record that was dropped or doubled would show.
        std::sort(sortedIds.begin(), sortedIds.end());
        std::sort(inputIds.begin(), inputIds.end());
        EXPECT_EQ(sortedIds, inputIds);
    }
}

// The key decides the order, while the position in the second half exposes lost stability. Keys 4,
// 2, 4 become (4,0), (2,1), (4,2) and must sort to (2,1), (4,0), (4,2); swapping the two fours
// would fail the comparison.
TEST(StableMergeSort, MatchesTheStandardStableSortAndSurvivesArbitraryAnswers)
{
    std::mt19937 random(11);
    // The sizes cover the empty and single-item lists, odd lengths that cannot be halved evenly,
    // and a power of two.
    for (int size : {0, 1, 2, 3, 7, 64, 333}) {
        SCOPED_TRACE(size);
        std::vector<std::pair<int, int>> items; // (key, original position)
        for (int i = 0; i < size; ++i)
            items.emplace_back(int(random() % 10), i);
        auto expected = items;
        std::stable_sort(expected.begin(), expected.end(), [](auto &a, auto &b) { return a.first < b.first; });
        auto merged = items;
        tessaly::stats::stableMergeSort(merged, [](auto &a, auto &b) { return a.first < b.first; });
        EXPECT_EQ(merged, expected);

        // A comparator that answers at random: the result is still a permutation of the input.
        auto shuffled = items;
        // Such a comparator would be undefined behaviour for std::sort, so stableMergeSort has to
        // stay within bounds and finish whatever it is told. The generator is captured by
        // reference so that its state advances between calls.
        tessaly::stats::stableMergeSort(shuffled, [&random](auto &, auto &) { return random() % 2 == 0; });
        // Sorting whole pairs with the default comparison discards the random order and leaves
        // just the contents to compare.
        std::sort(shuffled.begin(), shuffled.end());
        auto all = items;
        std::sort(all.begin(), all.end());
        EXPECT_EQ(shuffled, all);
    }
}
