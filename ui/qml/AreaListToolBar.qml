// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tessaly

// The list screen's tool bar: the update button, the newest date as title, the CSV export and the
// main menu.
ToolBar {
    id: root
    property string title: ""
    // Files can be imported, and an update started.
    property bool importIdle: true
    property bool populationEnabled: true
    // The window is too narrow for the map beside the list: a button opens it as a page.
    property bool mapButtonVisible: false
    signal updateRequested
    signal exportRequested
    signal importCaseData
    signal loadPopulation
    signal useBundledPopulation
    signal openPreferences
    signal mapRequested

    RowLayout {
        anchors.fill: parent
        spacing: Theme.spacing

        ToolButton {
            id: updateButton
            objectName: "updateButton"
            text: qsTr("Update")
            icon.source: "icons/download.svg"
            icon.color: enabled ? Theme.accentForeground : Theme.gray
            display: AbstractButton.TextBesideIcon
            enabled: root.importIdle
            onClicked: root.updateRequested()
        }
        Label {
            objectName: "title"
            text: root.title
            font.bold: true
            font.pointSize: Theme.headlineSize
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            Accessible.role: Accessible.Heading
            Layout.fillWidth: true
        }
        ToolButton {
            objectName: "mapButton"
            text: qsTr("Map")
            visible: root.mapButtonVisible
            Accessible.name: qsTr("Show the map")
            onClicked: root.mapRequested()
        }
        ToolButton {
            objectName: "exportButton"
            text: qsTr("Export CSV…")
            Accessible.name: qsTr("Export the list as CSV")
            Layout.preferredWidth: Math.max(implicitWidth, updateButton.implicitWidth)
            onClicked: root.exportRequested()
        }
        MainMenuButton {
            importEnabled: root.importIdle
            populationEnabled: root.populationEnabled
            onImportCaseData: root.importCaseData()
            onLoadPopulation: root.loadPopulation()
            onUseBundledPopulation: root.useBundledPopulation()
            onOpenPreferences: root.openPreferences()
        }
    }
}
