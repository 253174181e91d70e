// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tessaly

// The search field of the area list in its frame. Down moves into the list below.
Rectangle {
    id: root
    // The field itself, for focus and selection.
    readonly property alias field: searchField
    property alias text: searchField.text
    signal textEdited(string text)
    signal downPressed

    color: "transparent"
    border.width: 1
    border.color: Theme.accent
    implicitHeight: searchField.implicitHeight + 2 * Theme.spacing

    TextField {
        id: searchField
        objectName: "searchField"
        anchors.fill: parent
        anchors.margins: Theme.spacing
        placeholderText: qsTr("Search")
        Accessible.name: qsTr("Area")
        inputMethodHints: Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
        background: Item {}
        onTextEdited: root.textEdited(text)
        Keys.onDownPressed: root.downPressed()
    }
}
