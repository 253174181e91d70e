// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "series/dateseries.h"
#include "ui/keyedlistmodel.h"

#include <QtQml/qqmlregistration.h>

#include <vector>

namespace tessaly::ui {

// The date table of the details screen: one row per date of the series, newest first, keyed by
// the date.
class DateRowsModel : public KeyedListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The date table belongs to its screen")

public:
    enum Role { DateRole = Qt::UserRole + 1, DayTextRole, WeekTextRole, RateTextRole };
    Q_ENUM(Role)

    explicit DateRowsModel(QObject *parent = nullptr);

    // The series in date order (oldest first), as the date series publishes it.
    void setSeries(const std::vector<series::DateCaseValue> &series);
    // The shown rows, newest first.
    const std::vector<series::DateCaseValue> &rows() const { return m_rows; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    std::vector<series::DateCaseValue> m_rows;
};

} // namespace tessaly::ui
