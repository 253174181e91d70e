// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Dialogs

// Asks where to save a CSV export. The screen writes the file when `fileChosen` arrives and
// hands any failure back to showError().
Item {
    id: root
    property string title: qsTr("Export CSV")
    signal fileChosen(url file)

    // Opens the save dialog, offering `suggested` (a file URL).
    function open(suggested: url) {
        fileDialog.selectedFile = suggested
        fileDialog.open()
    }
    function showError(text: string) {
        errorDialog.text = text
        errorDialog.open()
    }

    FileDialog {
        id: fileDialog
        objectName: "csvFileDialog"
        title: root.title
        fileMode: FileDialog.SaveFile
        defaultSuffix: "csv"
        // Qt's own dialog, used where the desktop offers none, would say "Open".
        acceptLabel: qsTr("Save")
        nameFilters: [qsTr("CSV files (*.csv)"), qsTr("All files (*)")]
        onAccepted: root.fileChosen(selectedFile)
    }
    MessageDialog {
        id: errorDialog
        title: qsTr("Export failed")
    }
}
