// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <string>

namespace tessaly::ui {

class AreaListController;

// The list screen's ways out of the app: the list as shown written as CSV, and a row copied to
// the clipboard. Main thread.
class AreaListExport : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The list export belongs to the list screen")

public:
    explicit AreaListExport(const AreaListController &list, QObject *parent = nullptr);

    // The list as shown (search, bands, order) with the growth statistics, as tessaly-export
    // writes it with the same choice.
    std::string csv() const;
    // Writes csv() to `file`; returns an empty text, or what failed.
    Q_INVOKABLE QString exportCsv(const QUrl &file) const;
    // The file the save dialog offers, named after the newest date.
    Q_INVOKABLE QUrl suggestedExportFile() const;
    // The shown row `row` as text (name, rate and growth, tab-separated, as the row shows them),
    // also put on the clipboard; empty for no such row.
    Q_INVOKABLE QString copyRow(int row) const;

private:
    const AreaListController &m_list;
};

} // namespace tessaly::ui
