// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Tessaly
import "FirstUse.js" as FirstUse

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
        enabled: !(window.helpDialog?.visible ?? false)
        onActivated: window.showHelp()
    }

    // The help and the About box are made the first time they open: the first frame does not
    // wait for them.
    property Dialog helpDialog: null
    property Dialog aboutDialog: null
    function showHelp() {
        window.aboutDialog?.close()
        if (!window.helpDialog)
            window.helpDialog = FirstUse.make("HelpDialog.qml", Overlay.overlay) as Dialog
        window.helpDialog?.open()
    }
    function showAbout() {
        window.helpDialog?.close()
        if (!window.aboutDialog)
            window.aboutDialog = FirstUse.make("AboutDialog.qml", Overlay.overlay) as Dialog
        window.aboutDialog?.open()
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
}
