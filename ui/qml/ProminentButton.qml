// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Tessaly

// A button filled with the accent colour.
Button {
    id: root
    contentItem: Label {
        text: root.text
        color: Theme.accentText
        font.bold: true
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    background: Rectangle {
        implicitHeight: 34
        radius: 8
        color: root.down ? Qt.darker(Theme.accent, 1.25) : (root.hovered ? Qt.lighter(Theme.accent, 1.1) : Theme.accent)
        border.width: root.visualFocus ? 2 : 0
        border.color: Qt.darker(Theme.accent, 1.6)
    }
}
