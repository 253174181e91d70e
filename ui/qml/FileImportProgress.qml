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
            // The value in words: screen readers get no value from a progress bar on every Qt
            // version, so the name carries the bytes read and the description repeats them.
            Accessible.name: root.fileImport.fileText !== ""
                             ? qsTr("Import progress, %1, %2").arg(root.fileImport.fileText)
                                                              .arg(root.fileImport.bytesText)
                             : qsTr("Import progress, %1").arg(root.fileImport.bytesText)
            Accessible.description: root.fileImport.bytesText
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
        }
        Button {
            objectName: "cancelImportButton"
            text: qsTr("Cancel")
            Accessible.name: qsTr("Cancel the import")
            onClicked: root.fileImport.cancel()
        }
    }
}
