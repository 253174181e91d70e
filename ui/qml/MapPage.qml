// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Tessaly

// The map as a page of its own, for windows too narrow to show it beside the list.
Page {
    id: root
    readonly property alias mapView: mapView
    // The list screen whose search and checked areas the map marks.
    property alias listController: mapView.listController
    // The area of the chosen hexagon.
    property alias selectedAreaCode: mapView.selectedAreaCode
    signal back()
    signal openRequested(string areaCode)

    title: qsTr("Map")
    // Heard as the part of the window it is, not as a tab (Qt Quick's role for a page); Qt Quick
    // gives a page its own role again when a screen reader starts.
    Accessible.role: Accessible.Pane
    Accessible.onRoleChanged: Accessible.role = Accessible.Pane
    header: PageHeader {
        title: root.title
        onBack: root.back()
    }
    MapView {
        id: mapView
        anchors.fill: parent
        onOpenRequested: code => root.openRequested(code)
    }
    StackView.onActivated: mapView.map.forceActiveFocus()
}
