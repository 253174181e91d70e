// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Tessaly

// The one window: a stack of pages over the area list.
DesktopWindow {
    id: window
    width: 1000
    height: 800
    minimumWidth: 560
    minimumHeight: 480
    visible: true
    title: {
        const title = (stack.currentItem as Page)?.title ?? ""
        const name = title !== "" ? qsTr("Tessaly — %1").arg(title) : qsTr("Tessaly")
        return areaList.statusText !== "" ? qsTr("%1 — %2").arg(name).arg(areaList.statusText) : name
    }

    StackView {
        id: stack
        objectName: "stack"
        anchors.fill: parent
        initialItem: AreaListView {
            id: areaList
            objectName: "areaList"
            navigator: navigator
        }
    }

    readonly property alias navigator: navigator
    Navigator {
        id: navigator
        stack: stack
        listController: areaList.controller
    }

    // Back from a pushed page.
    Shortcut {
        sequences: [StandardShortcuts.Back, "Escape"]
        enabled: stack.depth > 1
        onActivated: navigator.back()
    }

    // From any page: update as the list's Update button does, quit, help.
    Shortcut {
        objectName: "updateShortcut"
        sequences: ["F5", "Ctrl+R"]
        enabled: areaList.importIdle
        onActivated: areaList.controller.updateStatus.startUpdate()
    }
    Shortcut {
        sequence: "Ctrl+Q"
        onActivated: window.close()
    }
    Shortcut {
        sequence: "F1"
        enabled: !helpDialog.visible
        onActivated: window.showHelp()
    }

    function showHelp() {
        aboutDialog.close()
        helpDialog.open()
    }
    function showAbout() {
        helpDialog.close()
        aboutDialog.open()
    }
    Connections {
        target: AppCommands
        function onHelpRequested() {
            window.showHelp()
        }
        function onAboutRequested() {
            window.showAbout()
        }
    }
    HelpDialog {
        id: helpDialog
        parent: Overlay.overlay
    }
    AboutDialog {
        id: aboutDialog
        parent: Overlay.overlay
    }
}
