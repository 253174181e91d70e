// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "stats/area.h"
#include "stats/sortorder.h"
#include "ui/areavalue.h"
#include "ui/keyedlistmodel.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tessaly::ui {

using stats::SortColumn;
using stats::SortOrder;

// The rows of the area list: the search's areas in the current sort order, one row per area
// keyed by its code. A new list or a new order moves rows instead of resetting the model.
class AreaListModel : public KeyedListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The area list belongs to its screen")

public:
    enum Role { NameRole = Qt::UserRole + 1, AreaIdRole, RateTextRole, GrowthTextRole, CheckedRole, RateTrendRole };
    Q_ENUM(Role)

    explicit AreaListModel(QObject *parent = nullptr);

    // The search's list, in the search's order.
    void setAreas(std::vector<stats::Area> areas);
    void setSortOrder(SortOrder order);
    SortOrder sortOrder() const { return m_order; }

    // The shown rows, in shown order.
    const std::vector<stats::Area> &rows() const { return m_rows; }
    // The shown area with this code, or nullptr. Codes tell apart areas that share a name.
    const stats::Area *areaWithCode(const QString &code) const;
    // The same as a value for QML: invalid when no row shows the code.
    Q_INVOKABLE tessaly::ui::AreaValue areaValue(const QString &code) const;
    // The code of the area shown in `row`, or an empty text.
    Q_INVOKABLE QString codeAt(int row) const;

    // The codes whose rows show a check. Kept by code, so a row keeps its check through new
    // searches and sort orders, and an area that leaves the list has it again when it comes back.
    const std::set<std::string> &checkedCodes() const { return m_checked; }
    void setChecked(const std::string &code, bool checked);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    void refresh(Reorder reorder);

    std::vector<stats::Area> m_areas;
    SortOrder m_order;
    std::vector<stats::Area> m_rows;
    std::set<std::string> m_checked;
};

} // namespace tessaly::ui
