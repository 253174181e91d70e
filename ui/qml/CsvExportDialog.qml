// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts
import Tessaly

// Asks where to save a CSV export, by keyboard as well as by mouse: the file name field has the
// focus and Enter saves. An absolute path typed in is used as typed, a relative one is taken
// inside the folder shown. The screen writes the file when `fileChosen` arrives and hands any
// failure back to showError(), which keeps the dialog open with the reason; without one, the
// dialog confirms the save and offers to open the folder. Closing it gives the focus back to the
// item that had it before.
Item {
    id: root
    property string title: qsTr("Export CSV")
    // The folder a relative file name is taken in.
    property string folder
    // The failure of the last save, empty after a successful one.
    readonly property alias errorText: errorLabel.text
    // The file last saved, empty until a save succeeds.
    property url savedFile
    readonly property bool saved: String(savedFile) !== ""
    readonly property alias opened: dialog.visible
    signal fileChosen(url file)

    property Item focusBefore: null
    property bool failed: false

    // Opens the dialog, offering `suggested` (a file URL).
    function open(suggested: url) {
        if (!dialog.visible)
            focusBefore = root.Window.activeFocusItem
        folder = ExportPaths.folderOf(suggested)
        nameField.text = ExportPaths.fileNameOf(suggested)
        errorLabel.text = ""
        savedFile = ""
        dialog.open()
    }
    function showError(text: string) {
        failed = true
        errorLabel.text = text
        if (!dialog.visible)
            dialog.open()
        nameField.forceActiveFocus()
    }
    // Saves under the name in the field.
    function save() {
        const file = ExportPaths.resolve(folder, nameField.text)
        if (String(file) === "") {
            showError(qsTr("Type a name for the file."))
            return
        }
        saveTo(file)
    }
    function saveTo(file: url) {
        failed = false
        errorLabel.text = ""
        root.fileChosen(file)
        if (!failed) {
            savedFile = file
            closeButton.forceActiveFocus()
        }
    }
    function close() {
        dialog.close()
    }
    function openFolder() {
        Qt.openUrlExternally(ExportPaths.folderUrlOf(savedFile))
    }

    Dialog {
        id: dialog
        objectName: "csvExportDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(560, parent ? parent.width - 2 * Theme.margin : 560)
        modal: true
        focus: true
        title: root.saved ? qsTr("Export saved") : root.title
        closePolicy: Popup.CloseOnEscape
        // Screen readers meet the dialog by its title: the name goes on the popup item, the one they
        // are given, as Qt leaves it empty there.
        Component.onCompleted: contentItem.parent.Accessible.name = Qt.binding(() => dialog.title)

        onOpened: {
            nameField.forceActiveFocus()
            // The name without its suffix is selected, so typing replaces it.
            const dot = nameField.text.lastIndexOf(".")
            nameField.select(0, dot > 0 ? dot : nameField.length)
        }
        onClosed: {
            if (root.focusBefore && root.focusBefore.visible)
                root.focusBefore.forceActiveFocus()
            root.focusBefore = null
        }

        ColumnLayout {
            anchors.fill: parent
            spacing: Theme.spacing

            // Asking for the file.
            Label {
                id: folderLabel
                objectName: "exportFolder"
                visible: !root.saved
                text: qsTr("Folder: %1").arg(root.folder)
                textFormat: Text.PlainText
                elide: Text.ElideMiddle
                Layout.fillWidth: true
            }
            RowLayout {
                visible: !root.saved
                spacing: Theme.spacing
                Layout.fillWidth: true
                Label {
                    text: qsTr("File name:")
                    Accessible.ignored: true
                }
                TextField {
                    id: nameField
                    objectName: "exportFileName"
                    selectByMouse: true
                    Accessible.name: qsTr("File name")
                    Accessible.description: qsTr("A name in the folder shown, or a full path")
                    Layout.fillWidth: true
                    onAccepted: root.save()
                }
                Button {
                    objectName: "exportBrowse"
                    text: qsTr("Browse…")
                    Accessible.name: text
                    onClicked: {
                        const file = ExportPaths.resolve(root.folder, nameField.text || "export")
                        fileDialog.currentFolder = ExportPaths.folderUrlOf(file)
                        fileDialog.selectedFile = file
                        fileDialog.open()
                    }
                }
            }
            AlertText {
                id: errorLabel
                objectName: "exportError"
                visible: text !== "" && !root.saved
                color: Theme.error
                Layout.fillWidth: true
            }

            // Confirming the save.
            AlertText {
                objectName: "exportSaved"
                visible: root.saved
                text: root.saved ? qsTr("Saved to %1").arg(ExportPaths.pathOf(root.savedFile)) : ""
                wrapMode: Text.WrapAnywhere
                Layout.fillWidth: true
            }
        }

        footer: RowLayout {
            spacing: Theme.spacing
            // The buttons sit at the trailing edge, as a dialog's buttons do.
            Item {
                Layout.fillWidth: true
            }
            Button {
                objectName: "exportSave"
                visible: !root.saved
                text: qsTr("Save")
                Accessible.name: text
                onClicked: root.save()
            }
            Button {
                objectName: "exportCancel"
                visible: !root.saved
                text: qsTr("Cancel")
                Accessible.name: text
                onClicked: dialog.close()
            }
            Button {
                objectName: "exportOpenFolder"
                visible: root.saved
                text: qsTr("Open folder")
                Accessible.name: text
                onClicked: {
                    root.openFolder()
                    dialog.close()
                }
            }
            Button {
                id: closeButton
                objectName: "exportClose"
                visible: root.saved
                text: qsTr("Close")
                Accessible.name: text
                onClicked: dialog.close()
            }
            Item {
                implicitWidth: Theme.margin - Theme.spacing
                implicitHeight: 1
            }
        }
    }

    // The desktop's own file chooser, for those who would rather pick the place.
    FileDialog {
        id: fileDialog
        objectName: "csvFileDialog"
        title: root.title
        fileMode: FileDialog.SaveFile
        defaultSuffix: "csv"
        // Qt's own dialog, used where the desktop offers none, would say "Open".
        acceptLabel: qsTr("Save")
        nameFilters: [qsTr("CSV files (*.csv)"), qsTr("All files (*)")]
        onAccepted: {
            root.folder = ExportPaths.folderOf(selectedFile)
            nameField.text = ExportPaths.fileNameOf(selectedFile)
            root.saveTo(selectedFile)
        }
    }
}
