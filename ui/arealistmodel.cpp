// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/arealistmodel.h"

#include "ui/numberformat.h"

#include <algorithm>

namespace tessaly::ui {

// Keeps the areas twice, as last delivered and as the sorted rows the view reads. New areas and a
// new sort order both end in refresh(), which sorts the delivered areas again and passes the
// result to replaceRows(). Checks are kept apart from the rows, as a set of codes, so they outlast
// a change of results; data() looks them up by area id.
AreaListModel::AreaListModel(QObject *parent) : KeyedListModel(parent) {}

void AreaListModel::setAreas(std::vector<stats::Area> areas)
{
    m_areas = std::move(areas);
    // New results arrive often while an import runs; they take their places at once.
    refresh(Reorder::Layout);
}

void AreaListModel::setSortOrder(SortOrder order)
{
    if (order == m_order)
        return;
    // Stored before refresh(), which sorts by m_order.
    m_order = order;
    // A new sort order moves each row, so the view can animate it to its new place.
    refresh(Reorder::Moves);
}

void AreaListModel::refresh(Reorder reorder)
{
    // Rows are keyed by area id. The lambda's written return type keeps the key a reference; a
    // deduced one would copy the string at each call.
    replaceRows(
        m_rows, stats::sortedAreas(m_areas, m_order),
        [](const stats::Area &area) -> const std::string & { return area.id; }, reorder);
}

const stats::Area *AreaListModel::areaWithCode(const QString &code) const
{
    const std::string wanted = code.toStdString();
    const auto found =
        std::find_if(m_rows.begin(), m_rows.end(), [&wanted](const stats::Area &area) { return area.id == wanted; });
    // The pointer leads into m_rows, so it must not be kept past the next setAreas() or
    // setSortOrder().
    return found == m_rows.end() ? nullptr : &*found;
}

AreaValue AreaListModel::areaValue(const QString &code) const
{
    const stats::Area *area = areaWithCode(code);
    return area ? AreaValue{true, *area} : AreaValue{};
}

QString AreaListModel::codeAt(int row) const
{
    if (row < 0 || row >= int(m_rows.size()))
        return {};
    return QString::fromStdString(m_rows[std::size_t(row)].id);
}

void AreaListModel::setChecked(const std::string &code, bool checked)
{
    // True only when the set really changes: checking the same code twice inserts it once, and the
    // second call returns without a signal.
    const bool changed = checked ? m_checked.insert(code).second : m_checked.erase(code) > 0;
    if (!changed)
        return;
    const auto found =
        std::find_if(m_rows.begin(), m_rows.end(), [&code](const stats::Area &area) { return area.id == code; });
    // A code outside the current rows stays in the set with no row to announce; its check shows
    // once the area is listed again.
    if (found != m_rows.end()) {
        const QModelIndex changedIndex = index(int(found - m_rows.begin()));
        Q_EMIT dataChanged(changedIndex, changedIndex, {CheckedRole});
    }
}

int AreaListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant AreaListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const stats::Area &area = m_rows[std::size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case NameRole:
        return QString::fromStdString(area.name);
    case AreaIdRole:
        return QString::fromStdString(area.id);
    case RateTextRole:
        return rateText(area.lastWeekCaseRate);
    case GrowthTextRole:
        return growthText(area.lastWeekCaseGrowth);
    case CheckedRole:
        return m_checked.count(area.id) > 0;
    case RateTrendRole:
        return QVariant::fromValue(QList<qreal>(area.rateTrend.begin(), area.rateTrend.end()));
    default:
        return {};
    }
}

QHash<int, QByteArray> AreaListModel::roleNames() const
{
    return {{NameRole, "name"},         {AreaIdRole, "areaId"},
            {RateTextRole, "rateText"}, {GrowthTextRole, "growthText"},
            {CheckedRole, "checked"},   {RateTrendRole, "rateTrend"}};
}

} // namespace tessaly::ui
