// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tessaly

// Count, median, minimum and maximum of a statistics record, in one row.
RowLayout {
    id: root
    property statsTexts stats
    // Nothing is known (no data, no band, no match): every cell shows "-" rather than zeros.
    property bool unknown: false
    // One line, each caption beside its value, where height is short.
    property bool compact: false
    readonly property var values: unknown ? ["-", "-", "-", "-"] : [stats.count, stats.median, stats.min, stats.max]

    spacing: Theme.spacing

    Label {
        objectName: "compactSummary"
        visible: root.compact
        text: qsTr("Count %1 · Median %2 · Min %3 · Max %4").arg(root.values[0]).arg(root.values[1])
                  .arg(root.values[2]).arg(root.values[3])
        elide: Text.ElideRight
        horizontalAlignment: Text.AlignHCenter
        Accessible.name: qsTr("Count, %1, Median, %2, Min, %3, Max, %4").arg(root.values[0]).arg(root.values[1])
                            .arg(root.values[2]).arg(root.values[3])
        Layout.fillWidth: true
        Layout.minimumWidth: 0
    }
    CaptionedValue {
        objectName: "count"
        visible: !root.compact
        label: qsTr("Count")
        Layout.fillWidth: false
        value: root.unknown ? "-" : root.stats.count
    }
    Item {
        visible: !root.compact
        Layout.fillWidth: true
    }
    CaptionedValue {
        objectName: "median"
        visible: !root.compact
        label: qsTr("Median")
        Layout.fillWidth: false
        value: root.unknown ? "-" : root.stats.median
    }
    Item {
        visible: !root.compact
        Layout.fillWidth: true
    }
    CaptionedValue {
        objectName: "min"
        visible: !root.compact
        label: qsTr("Min")
        Layout.fillWidth: false
        value: root.unknown ? "-" : root.stats.min
    }
    Item {
        visible: !root.compact
        Layout.fillWidth: true
    }
    CaptionedValue {
        objectName: "max"
        visible: !root.compact
        label: qsTr("Max")
        Layout.fillWidth: false
        value: root.unknown ? "-" : root.stats.max
    }
}
