// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tessaly

// The import's progress: a bar filled in proportion to numerator / denominator, then "N of M".
RowLayout {
    id: root
    property real numerator: 0
    property real denominator: 0

    spacing: Theme.spacing

    ProgressBar {
        id: bar
        objectName: "progressBar"
        // The bar clamps the value to its range, so a numerator past the denominator shows a
        // full bar; a denominator of 0 leaves it empty.
        from: 0
        to: root.denominator
        value: root.numerator
        padding: 0
        implicitHeight: 20
        // The value in words as well: "Update progress, 12 of 315".
        Accessible.name: qsTr("Update progress, %1").arg(label.text)
        Accessible.description: label.text
        Layout.fillWidth: true

        background: Rectangle {
            implicitWidth: 200
            implicitHeight: 20
            radius: 10
            color: Theme.gray
        }
        // The fill is the track's rounded shape cut at the filled width.
        contentItem: Item {
            implicitHeight: 20
            Item {
                objectName: "progressFill"
                width: isFinite(bar.visualPosition) ? bar.visualPosition * parent.width : 0
                height: parent.height
                clip: true
                Rectangle {
                    width: bar.width
                    height: bar.height
                    radius: 10
                    color: Theme.accent
                }
            }
        }
    }
    Label {
        id: label
        objectName: "progressLabel"
        text: Formats.progressLabel(root.numerator, root.denominator)
    }
}
