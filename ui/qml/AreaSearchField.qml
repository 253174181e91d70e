// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Tessaly

// The search field of the area list in its frame. Down moves into the list below.
Rectangle {
    id: root
    // The field itself, for focus and selection.
    readonly property alias field: searchField
    property alias text: searchField.text
    // How many areas the search finds, in words; empty without a search.
    property string resultText: ""
    signal textEdited(string text)
    signal downPressed

    color: "transparent"
    // Thicker while the field has the keyboard focus.
    border.width: searchField.activeFocus ? Theme.focusRingWidth : 1
    border.color: searchField.activeFocus ? Theme.focusRing : Theme.accent
    implicitHeight: searchField.implicitHeight + 2 * Theme.spacing

    TextField {
        id: searchField
        objectName: "searchField"
        anchors.fill: parent
        anchors.margins: Theme.spacing
        placeholderText: qsTr("Search")
        Accessible.name: qsTr("Area")
        Accessible.description: root.resultText !== "" ? root.resultText
                                : qsTr("Type part of an area's name; Down moves into the list")
        ToolTip.text: qsTr("Find areas by name or code (Ctrl+F); Escape empties the field")
        ToolTip.visible: hovered && text === ""
        ToolTip.delay: 800
        inputMethodHints: Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
        background: Item {}
        onTextEdited: root.textEdited(text)
        Keys.onDownPressed: root.downPressed()
        // Escape with text in the field empties it rather than doing what it does for the window
        // (cancelling a running update).
        Keys.onShortcutOverride: event => event.accepted = event.key === Qt.Key_Escape && text !== ""
        // Escape empties the field; on an empty field it is left to the window.
        Keys.onEscapePressed: event => {
            if (text === "") {
                event.accepted = false
                return
            }
            clear()
            root.textEdited("")
        }
    }
}
