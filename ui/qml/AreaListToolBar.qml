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
    // Shown on hover over the title.
    property string titleTip: ""
    // Files can be imported, and an update started.
    property bool importIdle: true
    property bool populationEnabled: true
    // The window is too narrow for the map beside the list: a button opens it as a page.
    property bool mapButtonVisible: false
    // The Update button has the keyboard focus.
    readonly property bool updateHasFocus: updateButton.activeFocus
    signal updateRequested
    signal exportRequested
    signal importCaseData
    signal loadPopulation
    signal useBundledPopulation
    signal openPreferences
    signal mapRequested

    Accessible.name: qsTr("Area list tools")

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
            Accessible.name: qsTr("Update case data")
            ToolTip.text: qsTr("Download the case data published since the last update (F5)")
            ToolTip.visible: hovered
            ToolTip.delay: 600
            onClicked: root.updateRequested()
        }
        HeadingLabel {
            objectName: "title"
            text: root.title
            font.bold: true
            font.pointSize: Theme.headlineSize
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            Layout.fillWidth: true
            ToolTip.text: root.titleTip
            ToolTip.visible: titleHover.hovered && root.titleTip !== ""
            ToolTip.delay: 600
            HoverHandler {
                id: titleHover
            }
        }
        ToolButton {
            objectName: "mapButton"
            text: qsTr("Map")
            visible: root.mapButtonVisible
            Accessible.name: qsTr("Show the map")
            ToolTip.text: qsTr("Show the areas on a map (Ctrl+M)")
            ToolTip.visible: hovered
            ToolTip.delay: 600
            onClicked: root.mapRequested()
        }
        ToolButton {
            objectName: "exportButton"
            text: qsTr("Export CSV…")
            Accessible.name: qsTr("Export the list as CSV")
            ToolTip.text: qsTr("Save the listed areas and their figures as a CSV file (Ctrl+E)")
            ToolTip.visible: hovered
            ToolTip.delay: 600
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
