#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tessaly::ui {

// The progress label: numerator and denominator as whole numbers (ties to even, no grouping),
// each "-" when it cannot be written, joined by " of ".
QString progressLabel(double numerator, double denominator);

// The number formats for QML, as the singleton `Formats`.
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
    Q_INVOKABLE QString wholeNumber(double value) const;
    Q_INVOKABLE QString percent(double value) const;
};

} // namespace tessaly::ui
