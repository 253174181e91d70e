// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tessaly

// The import's progress: a bar filled in proportion to numerator / denominator, then "N of M"
// or, when set, `text`. While the total is not known the bar runs to and fro instead.
RowLayout {
    id: root
    property real numerator: 0
    property real denominator: 0
    // What the label says instead of "N of M", when not empty.
    property string text: ""
    property bool indeterminate: false

    spacing: Theme.spacing

    ProgressBar {
        id: bar
        objectName: "progressBar"
        // The bar clamps the value to its range, so a numerator past the denominator shows a
        // full bar; a denominator of 0 leaves it empty.
        from: 0
        to: root.denominator
        value: root.numerator
        indeterminate: root.indeterminate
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
            clip: true
            Item {
                objectName: "progressFill"
                visible: !bar.indeterminate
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
            // Total unknown: a short piece of the fill that sweeps across the track.
            Rectangle {
                objectName: "progressSweep"
                visible: bar.indeterminate
                width: Math.max(20, bar.width / 4)
                height: parent.height
                radius: 10
                color: Theme.accent
                XAnimator on x {
                    // Only while shown: a hidden bar that ran on would have the window drawn 60 times a
                    // second for nothing.
                    running: bar.indeterminate && bar.visible && bar.width > 0
                    loops: Animation.Infinite
                    from: -Math.max(20, bar.width / 4)
                    to: bar.width
                    duration: 1600
                }
            }
        }
    }
    Label {
        id: label
        objectName: "progressLabel"
        text: root.text !== "" ? root.text : Formats.progressLabel(root.numerator, root.denominator)
        elide: Text.ElideRight
        Layout.maximumWidth: Math.max(120, root.width * 0.6)
    }
}
