// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tessaly

// A caption over a value; the value shrinks down to 0.6 of its size to stay on one line.
ColumnLayout {
    id: root
    property string label
    property string value
    // The caption as spoken, where the shown one reads badly aloud ("%age").
    property string spokenLabel: label

    spacing: 2
    // Read out as one: "Median, -26.2%".
    Accessible.role: Accessible.StaticText
    Accessible.name: spokenLabel + ", " + value

    Label {
        objectName: "label"
        text: root.label
        horizontalAlignment: Text.AlignHCenter
        elide: Text.ElideRight
        Accessible.ignored: true
        Layout.fillWidth: true
        Layout.minimumWidth: 0
    }
    Label {
        objectName: "value"
        text: root.value
        font.pointSize: Theme.figureSize
        fontSizeMode: Text.HorizontalFit
        minimumPointSize: Theme.figureSize * 0.6
        maximumLineCount: 1
        horizontalAlignment: Text.AlignHCenter
        Accessible.ignored: true
        Layout.fillWidth: true
        Layout.minimumWidth: 0
    }
}
