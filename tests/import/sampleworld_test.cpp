// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "tools/sampleservice/world.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using tessaly::sampleservice::World;
using tessaly::sampleservice::WorldOptions;

World world(int areaCount)
{
    return World(WorldOptions{.seed = 4, .firstDate = "2021-02-01", .lastDate = "2021-02-01", .areaCount = areaCount});
}

std::vector<std::string> codes(const World &w)
{
    std::vector<std::string> out;
    for (const auto &area : w.areas())
        out.push_back(area.code);
    return out;
}

// The districts of the bundled hexagon layout, by code.
std::map<std::string, std::string> layoutDistricts()
{
    QFile file(QStringLiteral(TESSALY_LAYOUT_FILE));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QJsonObject hexes = QJsonDocument::fromJson(file.readAll()).object().value("hexes").toObject();
    std::map<std::string, std::string> out;
    for (auto it = hexes.begin(); it != hexes.end(); ++it)
        out[it.key().toStdString()] = it.value().toObject().value("n").toString().toStdString();
    return out;
}

// The whole world is the layout's districts, except the two pairs the service reported as one area.
TEST(SampleWorldAreas, AreTheLayoutsDistrictsWithTheTwoPairsMerged)
{
    std::map<std::string, std::string> expected = layoutDistricts();
    ASSERT_EQ(expected.size(), 317u) << TESSALY_LAYOUT_FILE;
    EXPECT_EQ(expected.at("E06000053"), "Isles of Scilly");
    EXPECT_EQ(expected.at("E09000001"), "City of London");
    expected.erase("E06000053");
    expected.erase("E09000001");
    expected["E06000052"] = "Cornwall and Isles of Scilly";
    expected["E09000012"] = "Hackney and City of London";

    const World all = world(315);
    std::map<std::string, std::string> actual;
    for (const auto &area : all.areas())
        actual[area.code] = area.name;
    EXPECT_EQ(actual.size(), all.areas().size()) << "a code appears twice";
    EXPECT_EQ(actual, expected);
    EXPECT_TRUE(std::is_sorted(all.areas().begin(), all.areas().end(),
                               [](const auto &a, const auto &b) { return a.code < b.code; }));
}

// A smaller world is a deterministic part of the whole one that takes the code families in turn, and
// each larger world holds every smaller one.
TEST(SampleWorldAreas, SmallerWorldsMixTheFamiliesAndGrowByAdding)
{
    const World all = world(315);
    std::map<std::string, std::string> whole;
    for (const auto &area : all.areas())
        whole[area.code] = area.name;

    std::vector<std::string> previous;
    for (int count : {1, 2, 3, 4, 5, 8, 12, 40, 100, 200, 314}) {
        SCOPED_TRACE(count);
        const World w = world(count);
        ASSERT_EQ(w.areas().size(), std::size_t(count));
        std::map<std::string, int> families;
        for (const auto &area : w.areas()) {
            EXPECT_EQ(whole.at(area.code), area.name);
            ++families[area.code.substr(0, 3)];
        }
        // The smallest family has 32 areas: up to four times that, the families differ by one at most.
        if (count <= 4 * 32) {
            EXPECT_EQ(families.size(), std::size_t(std::min(count, 4)));
            const auto [fewest, most] = std::minmax_element(families.begin(), families.end(),
                                                            [](auto a, auto b) { return a.second < b.second; });
            EXPECT_LE(most->second - fewest->second, 1);
        }
        const std::vector<std::string> now = codes(w);
        EXPECT_TRUE(std::includes(now.begin(), now.end(), previous.begin(), previous.end()));
        EXPECT_EQ(codes(world(count)), now) << "the same options give the same areas";
        previous = now;
    }
}

// The smallest worlds that tests use still meet the names the CSV must quote or keep as they are, and
// an area merged from two districts.
TEST(SampleWorldAreas, FourAreasHoldTheQuirksOfTheServicesNames)
{
    const std::vector<std::string> expected = {"E06000010", "E07000146", "E08000013", "E09000012"};
    EXPECT_EQ(codes(world(4)), expected);
}

// A row writes the name as the service does: quoted when it holds a comma, else as it is.
TEST(SampleWorldAreas, RowsQuoteNamesWithAComma)
{
    struct Case {
        const char *code;
        const char *field;
    };
    const std::vector<Case> cases = {
        {"E06000010", "\"Kingston upon Hull, City of\""},
        {"E06000019", "\"Herefordshire, County of\""},
        {"E06000023", "\"Bristol, City of\""},
        {"E06000058", "\"Bournemouth, Christchurch and Poole\""},
        {"E07000146", "King's Lynn and West Norfolk"},
        {"E08000013", "St. Helens"},
        {"E06000052", "Cornwall and Isles of Scilly"},
        {"E09000012", "Hackney and City of London"},
    };
    const World all = world(315);
    for (const Case &c : cases) {
        const auto area =
            std::find_if(all.areas().begin(), all.areas().end(), [&](const auto &a) { return a.code == c.code; });
        ASSERT_NE(area, all.areas().end()) << c.code;
        const std::string row = all.row(std::size_t(area - all.areas().begin()), 0);
        EXPECT_EQ(row.substr(0, row.find(",\"[")), std::string("2021-02-01,") + c.field + "," + c.code);
    }
}

} // namespace
