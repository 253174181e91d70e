// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Tessaly

// Takes case-data files dropped on it (local files only) and imports them, saying so while they
// are dragged over it.
DropArea {
    id: root
    required property CaseFileImport fileImport
    // Whether an import can start now.
    property bool importEnabled: true

    // What a drop does: the same import as the file dialog's.
    function dropUrls(urls) {
        return root.importEnabled && root.fileImport.importFiles(urls)
    }

    objectName: "fileDropArea"
    onEntered: drag => {
        drag.accepted = root.importEnabled && drag.hasUrls && root.fileImport.acceptsUrls(drag.urls)
    }
    onDropped: drop => {
        if (root.dropUrls(drop.urls))
            drop.acceptProposedAction()
    }

    Rectangle {
        anchors.fill: parent
        anchors.margins: Theme.margin
        visible: root.containsDrag
        color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.15)
        border.width: 2
        border.color: Theme.accent
        radius: 8

        Label {
            anchors.centerIn: parent
            text: qsTr("Drop case data files to import them")
            font.pointSize: Theme.subheadingSize
            color: Theme.text
        }
    }
}
