// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tessaly

// Shown instead of the main window when the store file cannot be opened as a database: it offers
// to move the file aside (never deleting it) and start with a fresh store.
DesktopWindow {
    id: window

    required property string storePath
    required property string reason
    // Takes the choice: moveAside() or quit(). Its type belongs to the application, which this
    // module does not know, hence `var`.
    required property var recovery

    width: 620
    height: 300
    minimumWidth: 420
    minimumHeight: 240
    visible: true
    title: qsTr("Tessaly — the case store cannot be opened")

    onClosing: window.recovery.quit()

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: Theme.margin * 1.5
        spacing: Theme.margin

        HeadingLabel {
            text: qsTr("The case store cannot be opened")
            font.bold: true
            font.pointSize: Theme.subheadingSize
            Layout.fillWidth: true
        }
        Label {
            objectName: "reasonText"
            text: qsTr("The file %1 is damaged or is not a Tessaly store.").arg(window.storePath)
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        Label {
            text: qsTr("Details: %1").arg(window.reason)
            opacity: 0.7
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        Label {
            text: qsTr("Tessaly can move the damaged file aside, keeping it beside the new one, and start with a "
                       + "fresh store. The next update fetches the case data again.")
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        Item {
            Layout.fillHeight: true
        }
        RowLayout {
            spacing: Theme.spacing
            Layout.alignment: Qt.AlignRight

            Button {
                objectName: "quitButton"
                text: qsTr("Quit")
                onClicked: window.recovery.quit()
            }
            Button {
                objectName: "moveAsideButton"
                text: qsTr("Move Aside and Start Afresh")
                highlighted: true
                focus: true
                onClicked: window.recovery.moveAside()
                Keys.onReturnPressed: window.recovery.moveAside()
            }
        }
    }
}
