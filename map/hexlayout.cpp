// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "map/hexlayout.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

namespace tessaly::map {

namespace {

const double kSqrt3 = std::sqrt(3.0);

// Centre of the cell (q, r) of an "odd-r" grid with unit circumradius; rows are 1.5 apart and r
// grows northwards, so y is negated to put north at the top.
QPointF cellCentre(int q, int r)
{
    const bool oddRow = (r % 2 + 2) % 2 == 1;
    return {kSqrt3 * (q + (oddRow ? 0.5 : 0.0)), -1.5 * r};
}

bool integral(const QJsonValue &value)
{
    if (!value.isDouble())
        return false;
    const double number = value.toDouble();
    return std::isfinite(number) && number == std::floor(number) && std::abs(number) < 1e6;
}

} // namespace

QString areaCodeOfDistrict(const QString &districtCode)
{
    if (districtCode == QLatin1String("E06000053")) // Isles of Scilly
        return QStringLiteral("E06000052");
    if (districtCode == QLatin1String("E09000001")) // City of London
        return QStringLiteral("E09000012");
    return districtCode;
}

std::optional<HexLayout> HexLayout::fromJson(const QByteArray &json, QString *error)
{
    const auto fail = [error](const QString &why) -> std::optional<HexLayout> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (!document.isObject())
        return fail(parseError.error != QJsonParseError::NoError ? parseError.errorString()
                                                                 : QStringLiteral("not a HexJSON object"));
    const QJsonObject root = document.object();
    if (root.value(QLatin1String("layout")).toString() != QLatin1String("odd-r"))
        return fail(QStringLiteral("the layout is not \"odd-r\""));
    const QJsonObject hexes = root.value(QLatin1String("hexes")).toObject();
    if (hexes.isEmpty())
        return fail(QStringLiteral("no hexagons"));

    HexLayout layout;
    std::set<std::pair<int, int>> cells;
    for (auto it = hexes.begin(); it != hexes.end(); ++it) {
        const QJsonObject object = it.value().toObject();
        const QJsonValue q = object.value(QLatin1String("q"));
        const QJsonValue r = object.value(QLatin1String("r"));
        if (!integral(q) || !integral(r))
            return fail(QStringLiteral("hexagon %1 has no integer q and r").arg(it.key()));
        Hex hex;
        hex.districtCode = it.key();
        hex.districtName = object.value(QLatin1String("n")).toString(it.key());
        hex.areaCode = areaCodeOfDistrict(it.key());
        hex.q = q.toInt();
        hex.r = r.toInt();
        hex.latitude = object.value(QLatin1String("lat")).toDouble();
        hex.longitude = object.value(QLatin1String("lon")).toDouble();
        if (!cells.emplace(hex.q, hex.r).second)
            return fail(QStringLiteral("hexagon %1 shares its cell with another").arg(it.key()));
        layout.m_hexes.push_back(std::move(hex));
    }
    // QJsonObject iterates in key order already; keep it explicit.
    std::sort(layout.m_hexes.begin(), layout.m_hexes.end(),
              [](const Hex &a, const Hex &b) { return a.districtCode < b.districtCode; });

    QRectF bounds;
    for (const Hex &hex : layout.m_hexes) {
        const QPointF centre = cellCentre(hex.q, hex.r);
        layout.m_centres.push_back(centre);
        bounds |= QRectF(centre.x() - kSqrt3 / 2, centre.y() - 1, kSqrt3, 2);
    }
    layout.m_bounds = bounds;
    return layout;
}

const HexLayout &HexLayout::england()
{
    static const HexLayout layout = [] {
        QFile file(QStringLiteral(":/tessaly/map/england-ltla-2019.hexjson"));
        if (!file.open(QIODevice::ReadOnly))
            qFatal("The bundled map layout is missing");
        QString error;
        std::optional<HexLayout> read = fromJson(file.readAll(), &error);
        if (!read)
            qFatal("The bundled map layout cannot be read: %s", qPrintable(error));
        return std::move(*read);
    }();
    return layout;
}

int HexLayout::indexOfDistrict(const QString &districtCode) const
{
    const auto it = std::lower_bound(m_hexes.begin(), m_hexes.end(), districtCode,
                                     [](const Hex &hex, const QString &code) { return hex.districtCode < code; });
    return it != m_hexes.end() && it->districtCode == districtCode ? int(it - m_hexes.begin()) : -1;
}

std::vector<int> HexLayout::hexesOfArea(const QString &areaCode) const
{
    std::vector<int> indexes;
    for (int i = 0; i < int(m_hexes.size()); ++i) {
        if (m_hexes[std::size_t(i)].areaCode == areaCode)
            indexes.push_back(i);
    }
    return indexes;
}

QStringList HexLayout::areasNotOnMap(const QStringList &areaCodes) const
{
    std::set<QString> shown;
    for (const Hex &hex : m_hexes)
        shown.insert(hex.areaCode);
    QStringList missing;
    for (const QString &code : areaCodes) {
        if (!shown.count(code))
            missing << code;
    }
    return missing;
}

QPointF HexLayout::centre(int index) const
{
    return m_centres.at(std::size_t(index));
}

int HexLayout::hexAt(QPointF point) const
{
    // A point lies in the hexagon whose centre is nearest: the cells tile the plane. Points farther
    // than the circumradius from every centre are outside the map.
    int best = -1;
    double bestDistance = 1.0;
    for (int i = 0; i < int(m_centres.size()); ++i) {
        const QPointF d = point - m_centres[std::size_t(i)];
        const double distance = std::hypot(d.x(), d.y());
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    if (best < 0)
        return -1;
    // Nearest-centre is exact inside the tiling; at the map's edge the outline is the test.
    const QPointF d = point - m_centres[std::size_t(best)];
    const double x = std::abs(d.x());
    const double y = std::abs(d.y());
    const bool inside = x <= kSqrt3 / 2 && y <= 1.0 - x / kSqrt3;
    return inside ? best : -1;
}

int HexLayout::neighbour(int index, Direction direction) const
{
    const QPointF from = centre(index);
    QPointF axis;
    switch (direction) {
    case Direction::West:
        axis = {-1, 0};
        break;
    case Direction::East:
        axis = {1, 0};
        break;
    case Direction::North:
        axis = {0, -1};
        break;
    case Direction::South:
        axis = {0, 1};
        break;
    }
    // Between rows both neighbours lie equally near; north prefers the eastern one and south the
    // western one, so a step there and back returns.
    const double preferEast = direction == Direction::South ? -1.0 : 1.0;
    int best = -1;
    double bestDistance = 0;
    double bestEast = 0;
    for (int i = 0; i < int(m_centres.size()); ++i) {
        if (i == index)
            continue;
        const QPointF d = m_centres[std::size_t(i)] - from;
        const double along = d.x() * axis.x() + d.y() * axis.y();
        const double across = std::abs(d.x() * axis.y() - d.y() * axis.x());
        if (along <= 1e-9 || across > along + 1e-9)
            continue;
        // Nearness, weighted by how far off the axis: a step keeps to its row across a hole
        // rather than slipping into the next one.
        const double distance = std::hypot(d.x(), d.y()) * (1.0 + across / along);
        const double east = d.x() * preferEast;
        const bool nearer = best < 0 || distance < bestDistance - 1e-9;
        const bool tieButPreferred = best >= 0 && std::abs(distance - bestDistance) <= 1e-9 && east > bestEast;
        if (nearer || tieButPreferred) {
            best = i;
            bestDistance = distance;
            bestEast = east;
        }
    }
    return best;
}

} // namespace tessaly::map
