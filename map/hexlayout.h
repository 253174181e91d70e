// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace tessaly::map {

// One hexagon of the layout: a local authority district of 2019 at offset coordinates (q, r) of an
// "odd-r" grid, where r grows northwards and every odd row sits half a hexagon to the east.
struct Hex {
    QString districtCode;
    QString districtName;
    // The area whose figures the hexagon shows: the district's own code, or the code of the area the
    // case data reported it under (see areaCodeOfDistrict()).
    QString areaCode;
    int q = 0;
    int r = 0;
    double latitude = 0;
    double longitude = 0;
};

// The case data reported two pairs of districts as one area: Cornwall with the Isles of Scilly
// (E06000052) and Hackney with the City of London (E09000012). Returns the area code for a
// district code; every other district is its own area.
QString areaCodeOfDistrict(const QString &districtCode);

enum class Direction { West, East, North, South };

// The hexagons of a HexJSON layout and their geometry. Coordinates are in units of the hexagon's
// circumradius (centre to corner), pointy side up, north at the top (smaller y).
class HexLayout {
public:
    // Reads a HexJSON document of layout "odd-r". Returns nothing and sets `error` when the
    // document is not one: not JSON, another layout, a hexagon without integer q and r, or two
    // hexagons in one cell.
    static std::optional<HexLayout> fromJson(const QByteArray &json, QString *error = nullptr);
    // The bundled layout of England's 317 districts of 2019.
    static const HexLayout &england();

    // In district code order.
    const std::vector<Hex> &hexes() const { return m_hexes; }
    // The index of the district's hexagon, or -1.
    int indexOfDistrict(const QString &districtCode) const;
    // The indexes of the hexagons that show `areaCode` (two for a merged pair), in code order.
    std::vector<int> hexesOfArea(const QString &areaCode) const;
    // The codes among `areaCodes` that no hexagon shows, in the given order.
    QStringList areasNotOnMap(const QStringList &areaCodes) const;

    // The centre of hexagon `index`, in circumradius units.
    QPointF centre(int index) const;
    // The rectangle that holds every hexagon whole, in circumradius units.
    QRectF bounds() const { return m_bounds; }
    // The index of the hexagon whose outline holds `point` (circumradius units), or -1.
    int hexAt(QPointF point) const;
    // The nearest hexagon from `index` in `direction`, within 45 degrees either side of it and
    // favouring the straight line; -1 when there is none. Between two rows the step goes north-east and comes back
    // south-west, so North then South returns to where it started.
    int neighbour(int index, Direction direction) const;

private:
    std::vector<Hex> m_hexes;
    std::vector<QPointF> m_centres;
    QRectF m_bounds;
};

} // namespace tessaly::map
