// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tessaly::ui {

// The progress label: numerator and denominator as whole numbers (ties to even, no grouping),
// each "-" when it cannot be written, joined by " of ".
QString progressLabel(double numerator, double denominator);

// The number texts QML builds itself, as the singleton `Formats`.
class Formats : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE QString progressLabel(double numerator, double denominator) const
    {
        return tessaly::ui::progressLabel(numerator, denominator);
    }
};

} // namespace tessaly::ui
