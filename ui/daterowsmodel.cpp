// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/daterowsmodel.h"

#include "ui/arealistmodel.h"
#include "ui/casecounttext.h"
#include "ui/numberformat.h"

namespace tessaly::ui {

// Turns a date series that arrives oldest first into table rows with the newest on top, and
// formats counts and rates as text when a view asks for a role. setSeries() is the only way in; it
// replaces the whole content, and row numbers count back from the latest date.
DateRowsModel::DateRowsModel(QObject *parent) : KeyedListModel(parent) {}

void DateRowsModel::setSeries(const std::vector<series::DateCaseValue> &series)
{
    // A reversed copy, so the caller's series stays untouched; an empty series gives an empty
    // table.
    std::vector<series::DateCaseValue> newestFirst(series.rbegin(), series.rend());
    // The date is the row's key, so a series may hold each date only once.
    replaceRows(
        m_rows, std::move(newestFirst),
        [](const series::DateCaseValue &row) -> const std::string & { return row.date; }, Reorder::Layout);
}

int DateRowsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant DateRowsModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const series::DateCaseValue &row = m_rows[std::size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case DateRole:
        return QString::fromStdString(row.date);
    case DayTextRole:
        return caseCountText(row.cases);
    case WeekTextRole:
        return caseCountText(row.lastWeekCases);
    case RateTextRole:
        return rateText(row.lastWeekCaseRate);
    default:
        return {};
    }
}

QHash<int, QByteArray> DateRowsModel::roleNames() const
{
    return {{DateRole, "date"}, {DayTextRole, "dayText"}, {WeekTextRole, "weekText"}, {RateTextRole, "rateText"}};
}

} // namespace tessaly::ui
