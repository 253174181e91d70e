// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

pragma ComponentBehavior: Bound
import QtQuick
import Tessaly

// The dialogs that choose case-data files and a population file, handing the choice to
// `fileImport`. A choice it refuses keeps the dialog open with the reason.
Item {
    id: root
    required property CaseFileImport fileImport

    function chooseCaseData() {
        caseDataDialog.open()
    }
    function choosePopulation() {
        populationDialog.open()
    }
    // What choosing case-data files does.
    function caseDataChosen(files) {
        return root.fileImport.importFiles(files)
    }
    readonly property string busyText: qsTr("Another import is running. Try again when it has ended.")
    function populationChosen(file) {
        return root.fileImport.loadPopulation(file)
    }

    OpenFileDialog {
        id: caseDataDialog
        objectName: "caseDataDialog"
        title: qsTr("Import case data")
        multiple: true
        folder: root.fileImport.startFolder
        acceptLabel: qsTr("Import")
        nameFilters: [qsTr("Case data (*.csv *.csv.gz *.gz)"), qsTr("CSV files (*.csv)"),
            qsTr("Compressed files (*.gz)"), qsTr("All files (*)")]
        onFilesChosen: files => {
            if (root.caseDataChosen(files))
                close()
            else
                showError(root.fileImport.message || root.busyText)
        }
    }
    OpenFileDialog {
        id: populationDialog
        objectName: "populationDialog"
        title: qsTr("Load a population file")
        folder: root.fileImport.startFolder
        acceptLabel: qsTr("Load")
        nameFilters: [qsTr("CSV files (*.csv)"), qsTr("All files (*)")]
        onFilesChosen: files => {
            if (root.populationChosen(files[0]))
                close()
            else
                showError(root.fileImport.message || root.busyText)
        }
    }
}
