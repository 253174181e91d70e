// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tessaly

// The histogram: one row per bucket, its caption (shrinking down to 0.4 to stay on one line)
// and its count in bold.
ColumnLayout {
    id: root
    property statsTexts stats
    property real textSize: Theme.histogramSize

    spacing: 4

    Repeater {
        objectName: "bucketRows"
        model: root.stats.buckets
        delegate: RowLayout {
            id: row
            required property bucketRow modelData
            spacing: Theme.spacing
            Accessible.role: Accessible.Row
            Accessible.name: modelData.caption + ", " + modelData.count

            Label {
                objectName: "caption"
                text: row.modelData.caption
                font.pointSize: root.textSize
                fontSizeMode: Text.HorizontalFit
                minimumPointSize: root.textSize * 0.4
                maximumLineCount: 1
                horizontalAlignment: Text.AlignRight
                Accessible.ignored: true
                Layout.minimumWidth: 200
                Layout.maximumWidth: 300
                Layout.preferredWidth: 300
                Layout.fillWidth: true
            }
            Label {
                objectName: "count"
                text: row.modelData.count
                font.pointSize: root.textSize
                font.bold: true
                horizontalAlignment: Text.AlignLeft
                Accessible.ignored: true
                Layout.preferredWidth: 40
            }
            Item {
                Layout.fillWidth: true
                Layout.minimumWidth: 0
                Layout.maximumWidth: 300
            }
        }
    }
}
