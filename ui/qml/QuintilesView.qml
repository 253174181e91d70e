// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tessaly

// The five fifths: "1st" to "5th" and each one's range.
ColumnLayout {
    id: root
    property statsTexts stats

    spacing: 4

    Repeater {
        objectName: "quintileRows"
        model: root.stats.quintiles
        delegate: RowLayout {
            id: row
            required property quintileRow modelData
            spacing: Theme.spacing
            Accessible.role: Accessible.Row
            Accessible.name: modelData.ordinal + ", " + modelData.range
            Accessible.description: note.applies ? note.explanation : ""
            Layout.alignment: Qt.AlignHCenter

            Label {
                objectName: "ordinal"
                text: row.modelData.ordinal
                font.pointSize: Theme.figureSize
                fontSizeMode: Text.HorizontalFit
                minimumPointSize: Theme.figureSize * 0.4
                maximumLineCount: 1
                horizontalAlignment: Text.AlignRight
                Accessible.ignored: true
                Layout.minimumWidth: 40
                Layout.maximumWidth: 120
                Layout.preferredWidth: 120
                Layout.fillWidth: true
            }
            Label {
                id: range
                objectName: "range"
                text: row.modelData.range
                font.pointSize: Theme.figureSize
                font.bold: true
                horizontalAlignment: Text.AlignLeft
                Accessible.ignored: true
                InfiniteGrowthNote {
                    id: note
                    anchors.fill: parent
                    shownText: range.text
                }
                Layout.minimumWidth: 280
                Layout.maximumWidth: 300
                Layout.preferredWidth: 300
                Layout.fillWidth: true
            }
        }
    }
}
