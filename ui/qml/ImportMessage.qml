// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tessaly

// What the last file import or population change left to say, with a button that closes it: in
// the error colour when it failed, neutral otherwise.
Rectangle {
    id: root
    required property CaseFileImport fileImport
    readonly property color tone: fileImport.failed ? Theme.error : Theme.accent

    objectName: "importMessage"
    visible: fileImport.message !== ""
    Accessible.role: Accessible.AlertMessage
    Accessible.name: fileImport.message
    color: Qt.rgba(tone.r, tone.g, tone.b, 0.1)
    border.width: 1
    border.color: tone
    radius: 6
    implicitHeight: row.implicitHeight + 2 * Theme.spacing

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: Theme.spacing
        spacing: Theme.spacing

        Label {
            objectName: "importMessageText"
            text: root.fileImport.message
            // It quotes file names and lines of files: shown as written, never as markup.
            textFormat: Text.PlainText
            color: Theme.text
            wrapMode: Text.WrapAtWordBoundaryOrAnywhere
            Accessible.ignored: true
            Layout.fillWidth: true
        }
        Button {
            objectName: "importMessageClose"
            text: qsTr("Close")
            flat: true
            Accessible.name: qsTr("Close the message")
            onClicked: root.fileImport.dismissMessage()
        }
    }
}
