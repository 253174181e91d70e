// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

pragma ComponentBehavior: Bound
import QtQuick
import Tessaly

// The file dialogs that choose case-data files and a population file, handing the choice to
// `fileImport`.
Item {
    id: root
    required property CaseFileImport fileImport

    // The dialogs themselves are made the first time one opens (their file, not named here as a
    // type, so that the window's first frame does not load the dialogs' module).
    property var choosers: null
    function madeChoosers() {
        if (!root.choosers) {
            const component = Qt.createComponent("FileImportChoosers.qml")
            root.choosers = component.createObject(root, { owner: root })
            if (!root.choosers)
                console.error(component.errorString())
        }
        return root.choosers
    }
    function chooseCaseData() {
        root.madeChoosers()?.caseData.open()
    }
    function choosePopulation() {
        root.madeChoosers()?.population.open()
    }
    // What accepting the case-data dialog does.
    function caseDataChosen(files) {
        return root.fileImport.importFiles(files)
    }
    function populationChosen(file) {
        return root.fileImport.loadPopulation(file)
    }
}
