// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tessaly
import "FirstUse.js" as FirstUse

// The main screen: the areas with their weekly rate and growth, the growth summary, the age
// choice, the search field and the case-data update.
Page {
    id: root
    readonly property alias controller: controller
    // Opens the pages over the list.
    property Navigator navigator
    // Says that an update is running, for the window title; empty otherwise.
    readonly property string statusText: controller.updateStatus.statusText
    // True while rows move to their new places after a header press.
    property bool sortAnimating: false
    // Set once the window has drawn the list for the first time.
    property bool hasBeenShown: false
    // Wide enough for the map beside the list; narrower, the map is a page of its own.
    readonly property bool wide: width >= 1200
    // The widest the list grows beside the map.
    readonly property int listMaxWidth: 960
    // Too low for the full chrome above the list: the age choice and the statistics share one
    // row, the age panel opens over the list, and the column headings take wider, lower columns,
    // so that ten rows still show at 800x500.
    readonly property bool compact: height < 640
    readonly property int rateColumnWidth: compact ? 150 : Theme.rateColumnWidth
    readonly property int growthColumnWidth: compact ? 130 : Theme.growthColumnWidth

    title: controller.title
    // Heard as the part of the window it is, not as a tab (Qt Quick's role for a page); Qt Quick
    // gives a page its own role again when a screen reader starts.
    Accessible.role: Accessible.Pane
    Accessible.onRoleChanged: Accessible.role = Accessible.Pane
    Accessible.name: qsTr("Area list")

    AreaListController {
        id: controller
    }
    // England's figure for the newest week, the yardstick for every row.
    EnglandWeek {
        id: englandWeek
    }
    CaseFileImport {
        id: fileImport
        // The list follows each committed block; at the end, and after a population change, the
        // search runs once more over everything stored.
        onImportFinished: controller.refresh()
        onPopulationFinished: changed => {
            if (changed)
                controller.refresh()
        }
    }
    readonly property alias fileImport: fileImport
    // Files can be imported, and an update started, while neither runs.
    readonly property bool importIdle: !controller.updateStatus.isLoading && !fileImport.running

    header: AreaListToolBar {
        title: controller.title
        titleTip: englandWeek.text
        importIdle: root.importIdle
        populationEnabled: !fileImport.populationBusy
        onUpdateRequested: {
            // The button is disabled while the update runs: the keyboard goes on in the list
            // rather than to the tool bar.
            const hadFocus = updateHasFocus
            controller.updateStatus.startUpdate()
            if (hadFocus)
                list.forceActiveFocus()
        }
        onExportRequested: root.exportList()
        onImportCaseData: root.importCaseData()
        onLoadPopulation: importDialogs.choosePopulation()
        onUseBundledPopulation: fileImport.useBundledPopulation()
        onOpenPreferences: root.openPreferences()
        mapButtonVisible: !root.wide
        onMapRequested: root.navigator.openMap(root.selectedAreaCode)
    }
    // The map: beside the list it takes the focus, otherwise its page opens.
    Shortcut {
        sequence: "Ctrl+M"
        enabled: root.StackView.status === StackView.Active
        onActivated: {
            if (root.wide && root.mapItem)
                root.mapItem.map.forceActiveFocus()
            else
                root.navigator.openMap(root.selectedAreaCode)
        }
    }

    FileImportDialogs {
        id: importDialogs
        objectName: "fileImportDialogs"
        fileImport: fileImport
    }
    // The Preferences and the export dialog are made the first time they open.
    property Dialog preferencesDialog: null
    readonly property bool preferencesOpen: root.preferencesDialog?.visible ?? false
    function importCaseData() {
        if (root.importIdle)
            importDialogs.chooseCaseData()
    }
    function openPreferences() {
        if (!root.preferencesDialog)
            root.preferencesDialog = FirstUse.make("PreferencesDialog.qml", root, { parent: Overlay.overlay }) as Dialog
        root.preferencesDialog?.open()
    }
    Shortcut {
        sequence: "Ctrl+O"
        enabled: root.StackView.status === StackView.Active && root.importIdle
        onActivated: root.importCaseData()
    }
    Shortcut {
        sequences: controller.preferencesShortcuts
        enabled: root.StackView.status === StackView.Active && !root.preferencesOpen
        onActivated: root.openPreferences()
    }
    Shortcut {
        sequence: "Escape"
        enabled: fileImport.running && root.StackView.status === StackView.Active && !root.preferencesOpen
        onActivated: fileImport.cancel()
    }

    property var exportDialog: null
    function exportList() {
        if (!root.exportDialog) {
            const dialog = FirstUse.make("CsvExportDialog.qml", root, { title: qsTr("Export the area list as CSV") })
            if (!dialog)
                return
            dialog.fileChosen.connect(file => {
                const error = controller.listExport.exportCsv(file)
                if (error !== "")
                    dialog.showError(error)
            })
            root.exportDialog = dialog
        }
        root.exportDialog.open(controller.listExport.suggestedExportFile())
    }
    Shortcut {
        sequence: "Ctrl+E"
        enabled: root.StackView.status === StackView.Active
        onActivated: root.exportList()
    }
    // Copies the selected row; in the search field the field's own copy applies.
    Shortcut {
        sequences: [StandardShortcuts.Copy]
        enabled: root.StackView.status === StackView.Active && !searchField.field.activeFocus && list.currentIndex >= 0
        onActivated: controller.listExport.copyRow(list.currentIndex)
    }

    // Escape cancels the update while its progress shows (on a page above the list, it goes back).
    Shortcut {
        sequence: "Escape"
        enabled: controller.updateStatus.hasProgress && !fileImport.running && root.StackView.status === StackView.Active
                 && !root.preferencesOpen
        onActivated: controller.updateStatus.cancelUpdate()
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        ColumnLayout {
            spacing: Theme.spacing
            Layout.fillHeight: true
            Layout.fillWidth: !root.wide
            // Bounded, so that on a very wide window the figures stay near the names and the
            // map takes the rest.
            Layout.preferredWidth: root.wide ? Math.min(root.listMaxWidth, Math.max(640, root.width * 0.45)) : -1

            // Shown only while an update reports progress.
            UpdateProgressRow {
                visible: controller.updateStatus.hasProgress && !fileImport.running
                fraction: controller.updateStatus.progressFraction
                text: controller.updateStatus.progressText
                onCancelRequested: controller.updateStatus.cancelUpdate()
                Layout.fillWidth: true
                Layout.margins: Theme.margin
            }

            FileImportProgress {
                objectName: "fileImportProgress"
                visible: fileImport.running
                fileImport: fileImport
                Layout.fillWidth: true
                Layout.margins: Theme.margin
            }

            UpdateBanner {
                id: updateMessage
                message: controller.updateStatus.message
                actionText: controller.updateStatus.messageAction
                failed: controller.updateStatus.failed
                error: controller.updateStatus.error
                // With no case data yet, the list below offers Retry among the ways on.
                actionVisible: !controller.updateStatus.firstStartFailed
                actionEnabled: root.importIdle
                onActionTriggered: controller.updateStatus.startUpdate()
                Layout.fillWidth: true
                Layout.leftMargin: Theme.margin
                Layout.rightMargin: Theme.margin
                Layout.topMargin: controller.updateStatus.hasProgress ? 0 : Theme.spacing

                Connections {
                    target: controller.updateStatus
                    function onMessageChanged() {
                        updateMessage.collapseDetails()
                    }
                }
            }

            ImportMessage {
                fileImport: fileImport
                Layout.fillWidth: true
                Layout.leftMargin: Theme.margin
                Layout.rightMargin: Theme.margin
                Layout.topMargin: controller.updateStatus.hasProgress || updateMessage.visible ? 0 : Theme.spacing
            }

            AgeChooser {
                objectName: "ageChooser"
                visible: !root.compact
                ageOptions: controller.ageOptions
                Layout.topMargin: controller.updateStatus.hasProgress || updateMessage.visible || fileImport.message !== "" ? 0 : Theme.spacing
            }

            Item {
                visible: !root.compact
                Layout.minimumHeight: 8
            }

            RowLayout {
                spacing: Theme.margin
                Layout.fillWidth: true
                Layout.leftMargin: Theme.margin
                Layout.rightMargin: Theme.margin

                // In a low window the age choice sits in this row and its panel opens over the
                // list.
                AgeSummaryButton {
                    id: compactAgeButton
                    objectName: "compactAgeButton"
                    visible: root.compact
                    text: controller.ageOptions ? controller.ageOptions.summary : ""
                    expanded: compactAgePanel.visible
                    onClicked: compactAgePanel.visible ? compactAgePanel.close() : compactAgePanel.open()
                    Layout.leftMargin: 0
                    Layout.rightMargin: 0
                    Layout.minimumWidth: implicitWidth
                }
                ProminentButton {
                    objectName: "statsButton"
                    text: qsTr("Change since previous week")
                    onClicked: root.navigator.openGrowth()
                }
                StatSummaryView {
                    objectName: "statSummary"
                    stats: controller.growthStats
                    unknown: controller.statsNote !== ""
                    compact: root.compact
                    Layout.fillWidth: true
                }
            }
            Popup {
                id: compactAgePanel
                objectName: "compactAgePanel"
                parent: compactAgeButton
                y: compactAgeButton.height
                width: Math.min(root.width - 2 * Theme.margin, 640)
                padding: Theme.spacing
                focus: true
                contentItem: Loader {
                    active: compactAgePanel.visible
                    Component.onCompleted: setSource("AgeOptionsView.qml", {
                        ageOptions: controller.ageOptions
                    })
                }
            }
            Label {
                objectName: "statsNote"
                visible: text !== ""
                text: controller.statsNote
                color: Theme.text
                opacity: 0.8
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                Layout.fillWidth: true
                Layout.leftMargin: Theme.margin
                Layout.rightMargin: Theme.margin
            }

            AreaSearchField {
                id: searchField
                text: controller.searchString
                // Said when it changes, while the focus stays in the field.
                resultText: controller.searchString === "" ? ""
                            : list.count === 0 ? qsTr("No area matches")
                            : list.count === 1 ? qsTr("1 area matches")
                            : qsTr("%1 areas match").arg(list.count)
                onTextEdited: text => controller.searchString = text
                onDownPressed: {
                    if (list.count > 0) {
                        if (list.currentIndex < 0)
                            list.currentIndex = 0
                        list.forceActiveFocus()
                    }
                }
                Layout.fillWidth: true
                Layout.leftMargin: Theme.margin
                Layout.rightMargin: Theme.margin
                Layout.topMargin: root.compact ? 0 : Theme.margin
                Layout.bottomMargin: root.compact ? 0 : Theme.margin
            }

            CompareBar {
                objectName: "compareBar"
                codes: controller.checked.codes
                names: controller.checked.names
                note: controller.checked.note
                maxChecked: controller.checked.limit
                // The Clear button goes with the checks: the keyboard goes on in the list.
                onClearRequested: {
                    controller.checked.clear()
                    list.forceActiveFocus()
                }
                onUncheckRequested: code => {
                    controller.checked.toggle(code)
                    // The chip pressed is gone: the keyboard goes on in the list.
                    if (controller.checked.codes.length === 0)
                        list.forceActiveFocus()
                }
                onCompareRequested: root.navigator.openComparison(controller.checked.codes)
                // A low window keeps the hint out until something is checked.
                visible: !root.compact || checkedCount > 0 || note !== ""
                Layout.fillWidth: true
                Layout.leftMargin: Theme.margin
                Layout.rightMargin: Theme.margin
                Layout.topMargin: root.compact ? 0 : -Theme.spacing
            }

            Label {
                objectName: "englandWeek"
                text: englandWeek.text
                // A low window shows it as the heading's tooltip instead.
                visible: text !== "" && !root.compact
                font.bold: true
                elide: Text.ElideRight
                Layout.fillWidth: true
                Layout.leftMargin: Theme.margin
                Layout.rightMargin: Theme.margin
            }

            // The header, its rule and the rows, with nothing between them. On a wide window
            // the rows keep a readable width, so a name and its figures stay close together.
            ColumnLayout {
                id: rowsColumn
                readonly property real sideSpace: Math.max(0, (parent.width - Theme.listMaximumWidth) / 2)
                spacing: 0
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.leftMargin: sideSpace
                Layout.rightMargin: sideSpace

                AreaListHeader {
                    objectName: "areaListHeader"
                    sortColumn: controller.sortColumn
                    sortReverse: controller.sortReverse
                    rateColumnWidth: root.rateColumnWidth
                    growthColumnWidth: root.growthColumnWidth
                    onSortRequested: column => controller.selectSortColumn(column)
                    Layout.fillWidth: true
                    Layout.topMargin: 0
                    Layout.leftMargin: 8
                    Layout.bottomMargin: 2
                    Layout.rightMargin: 4 + list.scrollBarWidth
                }

                Rectangle {
                    color: Theme.separator
                    implicitHeight: 1
                    Layout.fillWidth: true
                }

                AreaRowsView {
                    id: list
                    objectName: "areaListView"
                    areas: controller.areas
                    sortAnimating: root.sortAnimating
                    rateColumnWidth: root.rateColumnWidth
                    growthColumnWidth: root.growthColumnWidth
                    emptyText: controller.updateStatus.emptyListText
                    showEmptyActions: controller.updateStatus.firstStartFailed
                    emptyActionsEnabled: root.importIdle
                    onOpenRequested: code => root.navigator.openDetails(code)
                    onCheckToggled: code => controller.checked.toggle(code)
                    onLeftAtTop: searchField.field.forceActiveFocus()
                    onImportRequested: root.importCaseData()
                    onAddressRequested: root.openPreferences()
                    onRetryRequested: controller.updateStatus.startUpdate()
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                }
            }
        }

        Rectangle {
            visible: root.wide
            color: Theme.separator
            implicitWidth: 1
            Layout.fillHeight: true
        }
        Loader {
            id: mapLoader
            objectName: "mapLoader"
            active: root.wide
            visible: active
            Layout.fillWidth: true
            Layout.fillHeight: true
            // Made from its file: an inline component of this page cannot be made by a Loader
            // under the layout. The map's type is not named in this file, so that a window too
            // narrow for it does not load it for the first frame.
            source: "MapView.qml"
        }
        Connections {
            target: root.mapItem
            function onOpenRequested(areaCode: string) {
                root.navigator.openDetails(areaCode)
            }
            function onSelectedAreaCodeChanged() {
                // Also heard as the map goes, when the window becomes too narrow for it.
                if (root.mapItem)
                    root.selectArea(root.mapItem.selectedAreaCode)
            }
        }
        Binding {
            target: root.mapItem
            property: "listController"
            value: controller
            when: mapLoader.item !== null
        }
        Binding {
            target: root.mapItem
            property: "selectedAreaCode"
            value: root.selectedAreaCode
            when: mapLoader.item !== null
        }
    }

    // The map beside the list, while the window is wide enough for it.
    readonly property var mapItem: mapLoader.item

    // The list's chosen row and the map's chosen hexagon show the same area, on the map beside the
    // list and on the map's own page.
    readonly property string selectedAreaCode: list.currentIndex >= 0 && list.count > 0
                                               ? controller.areas.codeAt(list.currentIndex) : ""
    // Chooses the row of `code`; an area the list does not show leaves the row as it is.
    function selectArea(code: string) {
        for (let row = 0; row < list.count; ++row) {
            if (controller.areas.codeAt(row) === code) {
                list.currentIndex = row
                list.positionViewAtIndex(row, ListView.Contain)
                return
            }
        }
    }
    Connections {
        target: root.navigator
        function onMapAreaSelected(areaCode: string) {
            root.selectArea(areaCode)
        }
    }

    // The move ends once its time is up and the rows have arrived. On a busy machine the frames
    // that carry it come late; the rows get a second more, then go straight to their places.
    Timer {
        id: sortAnimationTimer
        interval: Math.max(list.moveDuration, Theme.sortAnimationLimit)
        onTriggered: {
            rowsArrival.since = Date.now()
            rowsArrival.start()
        }
    }
    Timer {
        id: rowsArrival
        property double since: 0
        interval: 16
        repeat: true
        triggeredOnStart: true
        onTriggered: {
            const arrived = list.rowsInPlace()
            if (!arrived && Date.now() - since < 1000)
                return
            stop()
            root.sortAnimating = false
            if (!arrived) {
                list.forceLayout()
                list.placeRows()
            }
            if (!list.rowsConsistent())
                list.rebuildRows()
        }
    }

    Shortcut {
        sequence: StandardShortcuts.Find
        enabled: root.StackView.status === StackView.Active
        onActivated: {
            searchField.field.forceActiveFocus()
            searchField.field.selectAll()
        }
    }

    Connections {
        target: controller
        function onSortAnimationStarted() {
            // While an update or an import runs, new results reorder the rows anyway and the
            // frames are slow: the rows go straight to their places.
            if (!root.importIdle) {
                rowsArrival.stop()
                sortAnimationTimer.stop()
                root.sortAnimating = false
                return
            }
            rowsArrival.stop()
            root.sortAnimating = true
            sortAnimationTimer.restart()
        }
    }

    // The list became the active page: on its first showing once the window has drawn it, and
    // afterwards each time a pushed page is popped.
    function activate() {
        controller.activate()
        list.forceActiveFocus()
    }
    StackView.onActivated: {
        if (hasBeenShown)
            activate()
    }
    // A page goes on top: the list stops following the age choice until it is back.
    StackView.onDeactivating: controller.deactivate()
    Connections {
        target: root.Window.window
        enabled: !root.hasBeenShown
        function onFrameSwapped() {
            root.hasBeenShown = true
            if (root.StackView.status === StackView.Active)
                root.activate()
        }
    }

    // Files dropped anywhere on the list are imported as the file dialog's are.
    FileDropArea {
        anchors.fill: parent
        fileImport: fileImport
        importEnabled: root.importIdle && root.StackView.status === StackView.Active
    }
}
