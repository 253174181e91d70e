// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

pragma ComponentBehavior: Bound
import QtQuick
import Tessaly

// A chevron pointing up or down, drawn in a colour of the palette (an icon file could not follow
// a dark colour scheme): two round-ended strokes meeting at the tip, from a quarter of the width to
// its middle and on to three quarters.
Item {
    id: root
    property bool up: false
    property color color: Theme.accentForeground

    implicitWidth: 16
    implicitHeight: 16

    readonly property real stroke: root.width / 24 * 2.5
    // Each stroke spans a quarter of the width and a quarter of the height, plus its round ends.
    readonly property real strokeLength: Math.hypot(root.width * 0.25, root.height * 0.25) + root.stroke
    readonly property real tilt: Math.atan2(root.height, root.width) * 180 / Math.PI

    // The left stroke, then the right one: each tilts the other way.
    Repeater {
        model: [-1, 1]
        Rectangle {
            required property int modelData
            width: root.strokeLength
            height: root.stroke
            radius: height / 2
            color: root.color
            antialiasing: true
            x: root.width * (0.5 + modelData * 0.125) - width / 2
            y: root.height * 0.5 - height / 2
            rotation: (root.up ? 1 : -1) * modelData * root.tilt
        }
    }
}
