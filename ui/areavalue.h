// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "stats/area.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tessaly::ui {

// An area record handed from the list to the details screen.
struct AreaValue {
    Q_GADGET
    QML_VALUE_TYPE(areaValue)
    Q_PROPERTY(bool valid MEMBER valid CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString areaId READ areaId CONSTANT)

public:
    bool valid = false;
    stats::Area area;

    QString name() const { return QString::fromStdString(area.name); }
    QString areaId() const { return QString::fromStdString(area.id); }

    friend bool operator==(const AreaValue &, const AreaValue &) = default;
};

} // namespace tessaly::ui
