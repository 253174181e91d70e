// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "map/hexlayout.h"

#include <gtest/gtest.h>

#include <set>

using tessaly::map::Direction;
using tessaly::map::HexLayout;

namespace {

// A HexJSON document of layout "odd-r" with one hexagon per (q, r), named "Q<q>R<r>".
QByteArray grid(const std::vector<std::pair<int, int>> &cells)
{
    // The keys are joined by hand, so each cell must be listed once: a repeated pair would give
    // the same key twice.
    QByteArray json = R"({"layout":"odd-r","hexes":{)";
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const auto [q, r] = cells[i];
        // The first argument is the separator, empty for the first cell and a comma after that.
        // Each further one fills every place of its number, so the second cell (1, 0) becomes
        // ,"Q1R0":{"n":"Cell 1 0","q":1,"r":0}.
        json += QStringLiteral(R"(%1"Q%2R%3":{"n":"Cell %2 %3","q":%2,"r":%3})")
                    .arg(i ? QStringLiteral(",") : QString())
                    .arg(q)
                    .arg(r)
                    .toUtf8();
    }
    return json + "}}";
}

// Nine cells, row by row from (0, 0) to (2, 2). Only row 1 is odd, so the middle row is the one
// shifted half a hexagon east.
std::vector<std::pair<int, int>> fullGrid()
{
    std::vector<std::pair<int, int>> cells;
    for (int r = 0; r < 3; ++r)
        for (int q = 0; q < 3; ++q)
            cells.emplace_back(q, r);
    return cells;
}

// Must give the same text as the keys written by grid(), since the tests look hexagons up by it.
QString cellName(int q, int r)
{
    return QStringLiteral("Q%1R%2").arg(q).arg(r);
}

} // namespace

TEST(HexLayout, RefusesDocumentsThatAreNotAnOddRLayout)
{
    const struct {
        const char *name;
        QByteArray json;
    } cases[] = {
        {"not JSON", "<html>"},
        {"an array", "[1,2]"},
        {"another layout", R"({"layout":"even-r","hexes":{"A":{"q":0,"r":0}}})"},
        {"no hexagons", R"({"layout":"odd-r","hexes":{}})"},
        {"q missing", R"({"layout":"odd-r","hexes":{"A":{"r":0}}})"},
        {"r a text", R"({"layout":"odd-r","hexes":{"A":{"q":0,"r":"1"}}})"},
        {"q not whole", R"({"layout":"odd-r","hexes":{"A":{"q":0.5,"r":0}}})"},
        {"two in one cell", R"({"layout":"odd-r","hexes":{"A":{"q":1,"r":2},"B":{"q":1,"r":2}}})"},
    };
    for (const auto &c : cases) {
        // A fresh string for each case, so that the message of an earlier refusal can't pass for
        // this one's.
        QString error;
        EXPECT_FALSE(HexLayout::fromJson(c.json, &error)) << c.name;
        EXPECT_FALSE(error.isEmpty()) << c.name;
    }
}

// With a hexagon's width as 1, the centre of (q, r) lies at q in an even row and q + 0.5 in an odd
// one. From (1, 0) at 1, the cells (0, 1) at 0.5 and (1, 1) at 1.5 are equally near, so a rule for
// ties must decide. With (1, 1) missing, (0, 1) is the nearest left.
TEST(HexLayout, KeyboardStepsGoToTheNearestHexagonAndBack)
{
    struct Step {
        int q, r;
        Direction direction;
        // No value means that the step finds no hexagon, as at the edge of the grid.
        std::optional<std::pair<int, int>> to;
    };
    const struct {
        const char *name;
        std::vector<std::pair<int, int>> cells;
        std::vector<Step> steps;
    } cases[] = {
        {"full grid",
         fullGrid(),
         {
             {1, 0, Direction::East, {{2, 0}}},
             {1, 0, Direction::West, {{0, 0}}},
             {0, 0, Direction::West, std::nullopt},
             {2, 1, Direction::East, std::nullopt},
             // Odd rows sit half a hexagon east: north prefers the eastern neighbour...
             {1, 0, Direction::North, {{1, 1}}},
             // ...and south the western one, so the step comes back.
             {1, 1, Direction::South, {{1, 0}}},
             {0, 1, Direction::South, {{0, 0}}},
             {0, 0, Direction::North, {{0, 1}}},
             {1, 1, Direction::North, {{2, 2}}},
             {2, 2, Direction::South, {{1, 1}}},
             {2, 2, Direction::North, std::nullopt},
             {0, 0, Direction::South, std::nullopt},
         }},
        {"a hole is stepped around",
         {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {2, 1}, {0, 2}, {1, 2}, {2, 2}},
         {
             {1, 0, Direction::North, {{0, 1}}},
             {0, 1, Direction::East, {{2, 1}}},
         }},
        {"negative rows are odd or even as positive ones",
         {{0, -1}, {0, -2}, {1, -2}},
         {
             {0, -2, Direction::North, {{0, -1}}},
             {0, -1, Direction::South, {{0, -2}}},
         }},
    };
    for (const auto &c : cases) {
        const auto layout = HexLayout::fromJson(grid(c.cells));
        ASSERT_TRUE(layout) << c.name;
        for (const Step &step : c.steps) {
            // A start cell missing from the case's own grid ends the test here, before its index
            // is used.
            const int from = layout->indexOfDistrict(cellName(step.q, step.r));
            ASSERT_GE(from, 0);
            const int to = layout->neighbour(from, step.direction);
            // Both sides are compared as names, with an empty one for no hexagon, so a failure
            // shows cells instead of indices. The check for a negative index must come before the
            // cast, which would turn -1 into a huge position.
            const QString expected = step.to ? cellName(step.to->first, step.to->second) : QString();
            const QString actual = to >= 0 ? layout->hexes()[std::size_t(to)].districtCode : QString();
            EXPECT_EQ(actual, expected) << c.name << ": from " << qPrintable(cellName(step.q, step.r)) << " direction "
                                        << int(step.direction);
        }
    }
}

TEST(HexLayout, PointsFindTheirHexagonAndTheOutsideFindsNone)
{
    const auto layout = HexLayout::fromJson(grid(fullGrid()));
    ASSERT_TRUE(layout);
    for (int i = 0; i < int(layout->hexes().size()); ++i) {
        const QPointF centre = layout->centre(i);
        EXPECT_EQ(layout->hexAt(centre), i);
        // Just inside the top corner and the east side.
        EXPECT_EQ(layout->hexAt(centre + QPointF(0, -0.95)), i);
        // The offsets fit a hexagon with a corner at the top and a distance of 1 from centre to
        // corner. Its sides are then √3/2, about 0.866, from the centre: 0.85 is just inside and
        // the 0.9 used below just outside.
        EXPECT_EQ(layout->hexAt(centre + QPointF(0.85, 0)), i);
        EXPECT_TRUE(layout->bounds().contains(centre));
    }
    const QRectF bounds = layout->bounds();
    // y grows downwards here, so the step of 1 beyond each corner of the bounds leaves them both
    // sideways and up or down.
    EXPECT_EQ(layout->hexAt(bounds.topLeft() - QPointF(1, 1)), -1);
    EXPECT_EQ(layout->hexAt(bounds.bottomRight() + QPointF(1, 1)), -1);
    // Beside the west side of the bottom row's first hexagon, beyond its outline.
    EXPECT_EQ(layout->hexAt(layout->centre(layout->indexOfDistrict(cellName(0, 0))) + QPointF(-0.9, 0)), -1);
}

TEST(EnglandLayout, HasEveryDistrictAndShowsTheMergedPairsOnBothHexagons)
{
    const HexLayout &england = HexLayout::england();
    ASSERT_EQ(england.hexes().size(), 317u);
    std::set<QString> areas;
    // The set keeps a shared area code once, so each merged pair lowers the count by one: 317 - 2
    // = 315.
    for (const auto &hex : england.hexes())
        areas.insert(hex.areaCode);
    EXPECT_EQ(areas.size(), 315u) << "317 districts, two pairs reported as one area";

    // The area code is that of one district of the pair, the first for Cornwall but the second for
    // Hackney. Districts are listed in the order in which hexesOfArea() must return them, as they
    // are compared position by position.
    const struct {
        const char *area;
        std::vector<const char *> districts;
    } pairs[] = {
        {"E06000052", {"E06000052", "E06000053"}}, // Cornwall, Isles of Scilly
        {"E09000012", {"E09000001", "E09000012"}}, // City of London, Hackney
    };
    for (const auto &pair : pairs) {
        const std::vector<int> shown = england.hexesOfArea(QString::fromLatin1(pair.area));
        // Sizes must agree before the loop, which uses one index for both lists.
        ASSERT_EQ(shown.size(), pair.districts.size()) << pair.area;
        for (std::size_t i = 0; i < shown.size(); ++i)
            EXPECT_EQ(england.hexes()[std::size_t(shown[i])].districtCode, QString::fromLatin1(pair.districts[i]));
    }
    EXPECT_EQ(england.hexes()[std::size_t(england.indexOfDistrict(QStringLiteral("E08000035")))].districtName,
              QStringLiteral("Leeds"));

    // A store area that no hexagon shows is reported, the districts merged away are not areas.
    EXPECT_EQ(
        england.areasNotOnMap({QStringLiteral("E08000035"), QStringLiteral("E99999999"), QStringLiteral("E06000052")}),
        QStringList{QStringLiteral("E99999999")});
}
