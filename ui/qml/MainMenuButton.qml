// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Tessaly
import "FirstUse.js" as FirstUse

// The button of the toolbar's overflow menu (MainMenu): importing case data and population files,
// the preferences, the help and the About box. The screen that places it keeps the shortcuts (the
// window keeps F1); the entries show them.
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
    onClicked: root.menu?.visible ? root.menu.close() : root.openMenu()
    Keys.onDownPressed: root.openMenu()

    // The menu is made the first time it opens, so that the window's first frame does not wait
    // for it.
    property Menu menu: null
    function openMenu() {
        if (!root.menu) {
            root.menu = FirstUse.make("MainMenu.qml", root, { button: root }) as Menu
            if (!root.menu)
                return
        }
        root.menu.open()
    }
}
