// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Dialogs
import Tessaly

// The file dialogs that choose case-data files and a population file, handing the choice to
// `fileImport`.
Item {
    id: root
    required property CaseFileImport fileImport

    function chooseCaseData() {
        caseDataDialog.open()
    }
    function choosePopulation() {
        populationDialog.open()
    }
    // What accepting the case-data dialog does.
    function caseDataChosen(files) {
        return root.fileImport.importFiles(files)
    }
    function populationChosen(file) {
        return root.fileImport.loadPopulation(file)
    }

    FileDialog {
        id: caseDataDialog
        objectName: "caseDataDialog"
        title: qsTr("Import case data")
        fileMode: FileDialog.OpenFiles
        currentFolder: root.fileImport.startFolder
        acceptLabel: qsTr("Import")
        nameFilters: [qsTr("Case data (*.csv *.csv.gz *.gz)"), qsTr("CSV files (*.csv)"),
            qsTr("Compressed files (*.gz)"), qsTr("All files (*)")]
        onAccepted: root.caseDataChosen(selectedFiles)
    }
    FileDialog {
        id: populationDialog
        objectName: "populationDialog"
        title: qsTr("Load a population file")
        fileMode: FileDialog.OpenFile
        currentFolder: root.fileImport.startFolder
        acceptLabel: qsTr("Load")
        nameFilters: [qsTr("CSV files (*.csv)"), qsTr("All files (*)")]
        onAccepted: root.populationChosen(selectedFile)
    }
}
