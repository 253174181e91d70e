// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tessaly

// A running file import: the file being read (and which of how many), a bar of the bytes read of
// its size, and the button that cancels it.
ColumnLayout {
    id: root
    required property CaseFileImport fileImport

    spacing: Theme.spacing / 2

    RowLayout {
        spacing: Theme.spacing
        Layout.fillWidth: true

        Label {
            objectName: "importFileText"
            text: root.fileImport.fileText !== "" ? qsTr("Importing %1").arg(root.fileImport.fileText)
                                                  : qsTr("Importing case data…")
            // A file's name is shown as written, never as markup.
            textFormat: Text.PlainText
            color: Theme.text
            elide: Text.ElideMiddle
            Layout.fillWidth: true
        }
        Label {
            objectName: "importBytesText"
            text: root.fileImport.bytesText
            color: Theme.text
        }
    }
    RowLayout {
        spacing: Theme.spacing
        Layout.fillWidth: true

        ProgressBar {
            id: bar
            objectName: "importProgressBar"
            from: 0
            to: Math.max(1, root.fileImport.bytesTotal)
            value: root.fileImport.bytesRead
            padding: 0
            implicitHeight: 20
            Accessible.name: importBytesLabel.text
            Layout.fillWidth: true

            // The same track and fill as the update's bar.
            background: Rectangle {
                implicitWidth: 200
                implicitHeight: 20
                radius: 10
                color: Theme.gray
            }
            contentItem: Item {
                implicitHeight: 20
                Item {
                    width: isFinite(bar.visualPosition) ? bar.visualPosition * parent.width : 0
                    height: parent.height
                    clip: true
                    Rectangle {
                        width: bar.width
                        height: bar.height
                        radius: 10
                        color: Theme.accent
                    }
                }
            }
            Label {
                id: importBytesLabel
                visible: false
                text: qsTr("%1, %2").arg(root.fileImport.fileText).arg(root.fileImport.bytesText)
            }
        }
        Button {
            objectName: "cancelImportButton"
            text: qsTr("Cancel")
            Accessible.name: qsTr("Cancel the import")
            onClicked: root.fileImport.cancel()
        }
    }
}
