// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Dialogs
import Tessaly

// The file dialogs behind FileImportDialogs, made the first time one of them opens: the case-data
// files and a population file, each handing the choice back to `owner`.
Item {
    id: root
    required property FileImportDialogs owner
    readonly property alias caseData: caseDataDialog
    readonly property alias population: populationDialog

    FileDialog {
        id: caseDataDialog
        objectName: "caseDataDialog"
        title: qsTr("Import case data")
        fileMode: FileDialog.OpenFiles
        currentFolder: root.owner.fileImport.startFolder
        acceptLabel: qsTr("Import")
        nameFilters: [qsTr("Case data (*.csv *.csv.gz *.gz)"), qsTr("CSV files (*.csv)"),
            qsTr("Compressed files (*.gz)"), qsTr("All files (*)")]
        onAccepted: root.owner.caseDataChosen(selectedFiles)
    }
    FileDialog {
        id: populationDialog
        objectName: "populationDialog"
        title: qsTr("Load a population file")
        fileMode: FileDialog.OpenFile
        currentFolder: root.owner.fileImport.startFolder
        acceptLabel: qsTr("Load")
        nameFilters: [qsTr("CSV files (*.csv)"), qsTr("All files (*)")]
        onAccepted: root.owner.populationChosen(selectedFile)
    }
}
