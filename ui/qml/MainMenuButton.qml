// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tessaly

// The toolbar's overflow menu: importing case data and population files, the preferences, the
// help and the About box. The screen that places it keeps the shortcuts (the window keeps F1);
// the entries show them.
ToolButton {
    id: root
    // Whether files can be imported now (not while an update or another import runs).
    property bool importEnabled: true
    property bool populationEnabled: true
    signal importCaseData
    signal loadPopulation
    signal useBundledPopulation
    signal openPreferences

    objectName: "mainMenuButton"
    text: "\u2630"
    font.pixelSize: 18
    Accessible.name: qsTr("Menu")
    ToolTip.text: qsTr("Menu")
    ToolTip.visible: hovered
    ToolTip.delay: 500
    onClicked: menu.visible ? menu.close() : menu.open()
    Keys.onDownPressed: menu.open()

    // An entry with its shortcut at the trailing edge.
    component Entry: MenuItem {
        id: entry
        property string shortcutText: ""
        contentItem: RowLayout {
            spacing: 2 * Theme.spacing
            Label {
                text: entry.text
                color: entry.enabled ? Theme.text : entry.palette.disabled.text
                Layout.fillWidth: true
            }
            Label {
                text: entry.shortcutText
                visible: text !== ""
                color: entry.enabled ? Theme.text : entry.palette.disabled.text
                opacity: 0.7
            }
        }
    }

    Menu {
        id: menu
        objectName: "mainMenu"
        y: root.height
        x: root.width - width
        // A popup takes the application's palette rather than the window's: the desktop's colours,
        // dark schemes included, as the window has them.
        palette.window: Theme.palette.window
        palette.base: Theme.palette.base
        palette.text: Theme.text
        palette.windowText: Theme.text
        palette.buttonText: Theme.text
        palette.highlight: Theme.accent
        palette.highlightedText: Theme.accentText
        palette.mid: Theme.palette.mid
        palette.light: Theme.palette.light
        palette.dark: Theme.palette.dark
        // Wide enough for the longest entry with its shortcut (Qt 6.4 does not size a menu to them).
        width: Math.max(280, 2 * Theme.margin + bundledEntry.implicitWidth)

        Entry {
            objectName: "importCaseDataItem"
            text: qsTr("Import case data…")
            shortcutText: qsTr("Ctrl+O")
            enabled: root.importEnabled
            onTriggered: root.importCaseData()
        }
        MenuSeparator {}
        Entry {
            objectName: "loadPopulationItem"
            text: qsTr("Load population file…")
            enabled: root.populationEnabled
            onTriggered: root.loadPopulation()
        }
        Entry {
            id: bundledEntry
            objectName: "bundledPopulationItem"
            text: qsTr("Use the bundled population")
            enabled: root.populationEnabled
            onTriggered: root.useBundledPopulation()
        }
        MenuSeparator {}
        Entry {
            objectName: "preferencesItem"
            text: qsTr("Preferences…")
            shortcutText: qsTr("Ctrl+,")
            onTriggered: root.openPreferences()
        }
        MenuSeparator {}
        Entry {
            objectName: "helpItem"
            text: qsTr("Help")
            shortcutText: qsTr("F1")
            onTriggered: AppCommands.helpRequested()
        }
        Entry {
            objectName: "aboutItem"
            text: qsTr("About Tessaly")
            onTriggered: AppCommands.aboutRequested()
        }
    }
}
