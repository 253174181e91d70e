// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Tessaly

// Count, median, minimum and maximum of a statistics record, in one row.
RowLayout {
    id: root
    property statsTexts stats

    spacing: Theme.spacing

    CaptionedValue {
        objectName: "count"
        label: qsTr("Count")
        Layout.fillWidth: false
        value: root.stats.count
    }
    Item { Layout.fillWidth: true }
    CaptionedValue {
        objectName: "median"
        label: qsTr("Median")
        Layout.fillWidth: false
        value: root.stats.median
    }
    Item { Layout.fillWidth: true }
    CaptionedValue {
        objectName: "min"
        label: qsTr("Min")
        Layout.fillWidth: false
        value: root.stats.min
    }
    Item { Layout.fillWidth: true }
    CaptionedValue {
        objectName: "max"
        label: qsTr("Max")
        Layout.fillWidth: false
        value: root.stats.max
    }
}
