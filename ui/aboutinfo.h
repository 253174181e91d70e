// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace tessaly::ui {

// What the About box says: the version, where the data comes from, the app's licence, and the
// licence notices of the hexagon layout and the libraries built in.
class AboutInfo : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // "Tessaly 0.1.0".
    Q_PROPERTY(QString title READ title CONSTANT)
    // As `tessaly --version` writes it: version, copyright, licence and warranty.
    Q_PROPERTY(QString versionText READ versionText CONSTANT)
    // The case data's service (as set now), the population figures and the map layout.
    Q_PROPERTY(QString dataSources READ dataSources CONSTANT)
    // The app's own licence in a sentence.
    Q_PROPERTY(QString licence READ licence CONSTANT)
    // The layout's licence notice, in full.
    Q_PROPERTY(QString layoutLicence READ layoutLicence CONSTANT)
    // One entry per library: {name, version, licence, notice}.
    Q_PROPERTY(QVariantList libraries READ libraries CONSTANT)

public:
    explicit AboutInfo(QObject *parent = nullptr) : QObject(parent) {}

    QString title() const;
    QString versionText() const;
    QString dataSources() const;
    QString licence() const;
    QString layoutLicence() const;
    QVariantList libraries() const;
};

} // namespace tessaly::ui
