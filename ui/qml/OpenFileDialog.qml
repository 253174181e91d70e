// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tessaly
import "FirstUse.js" as FirstUse

// Asks for one file to open, or several, by keyboard as well as by mouse: the file field has the
// focus and Enter opens. A name is taken in the folder shown, an absolute path as typed; several
// names go each in double quotes. "Browse…" offers the desktop's own file chooser instead. The
// owner opens the files when `filesChosen` arrives and calls close(), or showError() with the
// reason, which keeps the dialog open. Closing it gives the focus back to the item that had it.
Item {
    id: root
    property string title
    property string acceptLabel: qsTr("Open")
    property bool multiple: false
    // The folder a name is taken in, as a URL.
    property url folder
    property var nameFilters: []
    readonly property alias errorText: errorLabel.text
    readonly property alias opened: dialog.visible
    signal filesChosen(var files)

    property Item focusBefore: null

    function open() {
        if (!dialog.visible)
            focusBefore = root.Window.activeFocusItem
        errorLabel.text = ""
        dialog.open()
    }
    function close() {
        dialog.close()
    }
    function showError(text: string) {
        errorLabel.text = text
        if (!dialog.visible)
            dialog.open()
        fileField.forceActiveFocus()
        fileField.selectAll()
    }
    // Opens the files named in the field.
    function accept() {
        const files = OpenPaths.resolve(OpenPaths.pathOf(root.folder), fileField.text)
        if (files.length === 0) {
            showError(root.multiple ? qsTr("Type the name of a file, or several each in double quotes.")
                                    : qsTr("Type the name of a file."))
            return
        }
        if (!root.multiple && files.length > 1) {
            showError(qsTr("Choose one file."))
            return
        }
        const problem = OpenPaths.problem(files)
        if (problem !== "") {
            showError(problem)
            return
        }
        errorLabel.text = ""
        root.filesChosen(files)
    }

    Dialog {
        id: dialog
        objectName: "openFileDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(560, parent ? parent.width - 2 * Theme.margin : 560)
        modal: true
        focus: true
        title: root.title
        closePolicy: Popup.CloseOnEscape
        // Screen readers meet the dialog by its title: the name goes on the popup item, the one they
        // are given, as Qt leaves it empty there.
        Component.onCompleted: contentItem.parent.Accessible.name = Qt.binding(() => dialog.title)

        onOpened: {
            fileField.forceActiveFocus()
            fileField.selectAll()
        }
        onClosed: {
            if (root.focusBefore && root.focusBefore.visible)
                root.focusBefore.forceActiveFocus()
            root.focusBefore = null
        }

        ColumnLayout {
            anchors.fill: parent
            spacing: Theme.spacing

            Label {
                objectName: "openFolder"
                text: qsTr("Folder: %1").arg(OpenPaths.pathOf(root.folder))
                textFormat: Text.PlainText
                elide: Text.ElideMiddle
                Layout.fillWidth: true
            }
            RowLayout {
                spacing: Theme.spacing
                Layout.fillWidth: true
                Label {
                    text: root.multiple ? qsTr("Files:") : qsTr("File:")
                    Accessible.ignored: true
                }
                TextField {
                    id: fileField
                    objectName: "openFileName"
                    selectByMouse: true
                    Accessible.name: root.multiple ? qsTr("Files") : qsTr("File")
                    Accessible.description: root.multiple
                                            ? qsTr("A name in the folder shown or a full path; several names each in double quotes")
                                            : qsTr("A name in the folder shown, or a full path")
                    Layout.fillWidth: true
                    onAccepted: root.accept()
                }
                Button {
                    objectName: "openBrowse"
                    text: qsTr("Browse…")
                    Accessible.name: text
                    onClicked: root.browse()
                }
            }
            AlertText {
                id: errorLabel
                objectName: "openError"
                color: Theme.error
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
                objectName: "openAccept"
                text: root.acceptLabel
                Accessible.name: text
                onClicked: root.accept()
            }
            Button {
                objectName: "openCancel"
                text: qsTr("Cancel")
                Accessible.name: text
                onClicked: dialog.close()
            }
            Item {
                implicitWidth: Theme.margin - Theme.spacing
                implicitHeight: 1
            }
        }
    }

    // The desktop's own file chooser, for those who would rather pick the files; made the first time
    // it is asked for, so that the first frame does not load the platform's dialogs. Not typed as
    // the chooser, which would load it with this file.
    property var fileChooser: null
    function browse() {
        if (!root.fileChooser) {
            root.fileChooser = FirstUse.make("DesktopFileChooser.qml", root, { chooser: root })
            if (!root.fileChooser)
                return
        }
        root.fileChooser.open()
    }
    // What the desktop's chooser hands back.
    function desktopChose(files) {
        errorLabel.text = ""
        root.filesChosen(files)
    }
}
