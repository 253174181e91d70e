// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tessaly

// The toolbar's overflow menu, made the first time MainMenuButton opens it: importing case data
// and population files, the preferences, the help and the About box. The entries show the
// shortcuts that the screens keep.
Menu {
    id: menu
    // The button that opens it, whose signals the entries send.
    required property MainMenuButton button
    objectName: "mainMenu"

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

    y: menu.button.height
    x: menu.button.width - width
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
        enabled: menu.button.importEnabled
        onTriggered: menu.button.importCaseData()
    }
    MenuSeparator {}
    Entry {
        objectName: "loadPopulationItem"
        text: qsTr("Load population file…")
        enabled: menu.button.populationEnabled
        onTriggered: menu.button.loadPopulation()
    }
    Entry {
        id: bundledEntry
        objectName: "bundledPopulationItem"
        text: qsTr("Use the bundled population")
        enabled: menu.button.populationEnabled
        onTriggered: menu.button.useBundledPopulation()
    }
    MenuSeparator {}
    Entry {
        objectName: "preferencesItem"
        text: qsTr("Preferences…")
        shortcutText: qsTr("Ctrl+,")
        onTriggered: menu.button.openPreferences()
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
