// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tessaly

// What stands in place of an empty list: a text, and on a first start whose download failed, the
// ways on: importing saved case data, another service address, or another try.
ColumnLayout {
    id: root
    property string text: ""
    // Offer the three ways on.
    property bool showActions: false
    property bool actionsEnabled: true
    signal importRequested
    signal addressRequested
    signal retryRequested

    spacing: 2 * Theme.spacing

    Label {
        objectName: "emptyListText"
        text: root.text
        color: Theme.text
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        Layout.fillWidth: true
    }
    Flow {
        objectName: "firstStartActions"
        visible: root.showActions
        spacing: Theme.spacing
        Layout.alignment: Qt.AlignHCenter
        // A Flow takes the width it is given: at most the buttons' own, so they stay centred.
        Layout.preferredWidth: Math.min(importButton.implicitWidth + addressButton.implicitWidth
                                        + retryButton.implicitWidth + 2 * spacing, root.width)

        // The way on that works without any service.
        ProminentButton {
            id: importButton
            objectName: "firstStartImportButton"
            text: qsTr("Import case data…")
            enabled: root.actionsEnabled
            opacity: enabled ? 1 : 0.5
            onClicked: root.importRequested()
        }
        Button {
            id: addressButton
            implicitHeight: importButton.implicitHeight
            objectName: "firstStartAddressButton"
            text: qsTr("Change the service address…")
            onClicked: root.addressRequested()
        }
        Button {
            id: retryButton
            implicitHeight: importButton.implicitHeight
            objectName: "firstStartRetryButton"
            text: qsTr("Retry")
            enabled: root.actionsEnabled
            onClicked: root.retryRequested()
        }
    }
}
