// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Shapes
import Tessaly

// A chevron pointing up or down, drawn in a colour of the palette (an icon file could not follow
// a dark colour scheme).
Shape {
    id: root
    property bool up: false
    property color color: Theme.accentForeground

    implicitWidth: 16
    implicitHeight: 16
    // Smooth edges on a shape this small.
    layer.enabled: true
    layer.samples: 4

    ShapePath {
        strokeColor: root.color
        strokeWidth: root.width / 24 * 2.5
        fillColor: "transparent"
        capStyle: ShapePath.RoundCap
        joinStyle: ShapePath.RoundJoin
        startX: root.width * 0.25
        startY: root.height * (root.up ? 0.625 : 0.375)
        PathLine {
            x: root.width * 0.5
            y: root.height * (root.up ? 0.375 : 0.625)
        }
        PathLine {
            x: root.width * 0.75
            y: root.height * (root.up ? 0.625 : 0.375)
        }
    }
}
