// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Tessaly

// A column header of the area list: a flat button whose text wraps within its width. A press
// sorts the list by its column; the sorted column shows an arrow for its direction.
Button {
    id: root
    // The list is sorted by this column.
    property bool sorted: false
    // The sorted column runs upwards (A to Z, lowest first); else downwards.
    property bool ascending: true
    // The order in words, as a screen reader says it ("highest first").
    property string orderText: ""
    // The heading as spoken, where the visible text reads badly aloud.
    property string spokenText: text
    // What a press does, shown on hover.
    property string tip: ""

    flat: true
    padding: 2
    Accessible.role: Accessible.ColumnHeader
    // Qt Quick gives a control or label its own role again when a screen reader starts.
    Accessible.onRoleChanged: Accessible.role = Accessible.ColumnHeader
    Accessible.name: root.sorted ? qsTr("%1, sorted %2").arg(root.spokenText).arg(root.orderText) : root.spokenText
    Accessible.description: root.sorted ? qsTr("Press to reverse the order") : qsTr("Press to sort by this column")
    ToolTip.text: root.tip
    ToolTip.visible: root.hovered && root.tip !== ""
    ToolTip.delay: 600
    contentItem: Label {
        objectName: "headerText"
        // The arrow follows the text, so it stays beside it however the text wraps.
        text: root.sorted ? root.text + (root.ascending ? "\u00a0\u25b2" : "\u00a0\u25bc") : root.text
        font.bold: true
        font.pointSize: Theme.headlineSize
        font.underline: root.sorted
        wrapMode: Text.WordWrap
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}
