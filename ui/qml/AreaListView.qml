// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tessaly

// The main screen: the areas with their weekly rate and growth, the growth summary, the age
// choice, the search field and the case-data update.
Page {
    id: root
    readonly property alias controller: controller
    // Says that an update is running, for the window title; empty otherwise.
    readonly property string statusText: controller.statusText
    // True while rows move to their new places after a header press.
    property bool sortAnimating: false
    // Set once the window has drawn the list for the first time.
    property bool hasBeenShown: false

    title: controller.title

    AreaListController {
        id: controller
    }
    CaseFileImport {
        id: fileImport
        // The list follows each committed block; at the end, and after a population change, the
        // search runs once more over everything stored.
        onImportFinished: controller.searchString = controller.searchString
        onPopulationFinished: changed => {
            if (changed)
                controller.searchString = controller.searchString
        }
    }
    readonly property alias fileImport: fileImport
    // Files can be imported, and an update started, while neither runs.
    readonly property bool importIdle: !controller.isLoading && !fileImport.running

    header: ToolBar {
        RowLayout {
            anchors.fill: parent
            spacing: Theme.spacing

            ToolButton {
                id: updateButton
                objectName: "updateButton"
                text: qsTr("Update")
                icon.source: "icons/download.svg"
                icon.color: enabled ? Theme.accentForeground : Theme.gray
                display: AbstractButton.TextBesideIcon
                enabled: root.importIdle
                onClicked: controller.startUpdate()
            }
            Label {
                objectName: "title"
                text: controller.title
                font.bold: true
                font.pointSize: Theme.headlineSize
                horizontalAlignment: Text.AlignHCenter
                elide: Text.ElideRight
                Accessible.role: Accessible.Heading
                Layout.fillWidth: true
            }
            ToolButton {
                objectName: "exportButton"
                text: qsTr("Export CSV…")
                Accessible.name: qsTr("Export the list as CSV")
                Layout.preferredWidth: Math.max(implicitWidth, updateButton.implicitWidth)
                onClicked: root.exportList()
            }
            MainMenuButton {
                importEnabled: root.importIdle
                populationEnabled: !fileImport.populationBusy
                onImportCaseData: root.importCaseData()
                onLoadPopulation: importDialogs.choosePopulation()
                onUseBundledPopulation: fileImport.useBundledPopulation()
                onOpenPreferences: root.openPreferences()
            }
        }
    }

    FileImportDialogs {
        id: importDialogs
        objectName: "fileImportDialogs"
        fileImport: fileImport
    }
    PreferencesDialog {
        id: preferencesDialog
        parent: Overlay.overlay
    }
    function importCaseData() {
        if (root.importIdle)
            importDialogs.chooseCaseData()
    }
    function openPreferences() {
        preferencesDialog.open()
    }
    Shortcut {
        sequence: "Ctrl+O"
        enabled: root.StackView.status === StackView.Active && root.importIdle
        onActivated: root.importCaseData()
    }
    Shortcut {
        sequences: preferencesDialog.controller.shortcuts
        enabled: root.StackView.status === StackView.Active && !preferencesDialog.visible
        onActivated: root.openPreferences()
    }
    Shortcut {
        sequence: "Escape"
        enabled: fileImport.running && root.StackView.status === StackView.Active && !preferencesDialog.visible
        onActivated: fileImport.cancel()
    }

    CsvExportDialog {
        id: exportDialog
        title: qsTr("Export the area list as CSV")
        onFileChosen: file => {
            const error = controller.exportCsv(file)
            if (error !== "")
                exportDialog.showError(error)
        }
    }
    function exportList() {
        exportDialog.open(controller.suggestedExportFile())
    }
    Shortcut {
        sequence: "Ctrl+E"
        enabled: root.StackView.status === StackView.Active
        onActivated: root.exportList()
    }
    // Copies the selected row; in the search field the field's own copy applies.
    Shortcut {
        // qmllint disable unqualified
        // (Qt 6.4's qmllint does not know the StandardKey enumeration that Shortcut takes.)
        sequences: [StandardKey.Copy]
        // qmllint enable unqualified
        enabled: root.StackView.status === StackView.Active && !searchField.activeFocus && list.currentIndex >= 0
        onActivated: controller.copyRow(list.currentIndex)
    }

    // Escape cancels the update while its progress shows (on a page above the list, it goes back).
    Shortcut {
        sequence: "Escape"
        enabled: controller.hasProgress && !fileImport.running && root.StackView.status === StackView.Active
                 && !preferencesDialog.visible
        onActivated: controller.cancelUpdate()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: Theme.spacing

        // Shown only while an update reports progress, with the button that cancels it.
        RowLayout {
            visible: controller.hasProgress && !fileImport.running
            spacing: Theme.spacing
            Layout.fillWidth: true
            Layout.margins: Theme.margin

            ProgressView {
                objectName: "progressView"
                Layout.fillWidth: true
                numerator: controller.progressNumerator
                denominator: controller.progressDenominator
            }
            Button {
                objectName: "cancelUpdateButton"
                text: qsTr("Cancel")
                Accessible.name: qsTr("Cancel the update")
                onClicked: controller.cancelUpdate()
            }
        }

        FileImportProgress {
            objectName: "fileImportProgress"
            visible: fileImport.running
            fileImport: fileImport
            Layout.fillWidth: true
            Layout.margins: Theme.margin
        }

        // What the last update left to say (it failed and why, it was cancelled, or more data is
        // waiting), with its action.
        Rectangle {
            id: updateMessage
            readonly property color tone: controller.updateFailed ? Theme.error : Theme.accent

            objectName: "updateMessage"
            visible: controller.updateMessage !== ""
            // Announced when it appears, as a status message is.
            Accessible.role: Accessible.AlertMessage
            Accessible.name: controller.updateMessage
            color: Qt.rgba(tone.r, tone.g, tone.b, 0.1)
            border.width: 1
            border.color: tone
            radius: 6
            implicitHeight: messageColumn.implicitHeight + 2 * Theme.spacing
            Layout.fillWidth: true
            Layout.leftMargin: Theme.margin
            Layout.rightMargin: Theme.margin
            Layout.topMargin: controller.hasProgress ? 0 : Theme.spacing

            ColumnLayout {
                id: messageColumn
                anchors.fill: parent
                anchors.margins: Theme.spacing
                spacing: Theme.spacing

                RowLayout {
                    spacing: Theme.spacing
                    Layout.fillWidth: true

                    Label {
                        objectName: "updateMessageText"
                        text: controller.updateMessage
                        // It may quote the settings or the service: shown as written, never as markup.
                        textFormat: Text.PlainText
                        color: Theme.text
                        Accessible.ignored: true
                        wrapMode: Text.Wrap
                        Layout.fillWidth: true
                        // The technical detail of a failure on hover; the Details button shows it too.
                        ToolTip.text: controller.updateError
                        ToolTip.visible: messageHover.hovered && controller.updateError !== ""
                        ToolTip.delay: 500

                        HoverHandler {
                            id: messageHover
                        }
                    }
                    Button {
                        id: detailsButton
                        objectName: "updateDetailsButton"
                        text: qsTr("Details")
                        flat: true
                        checkable: true
                        visible: controller.updateError !== ""
                        Accessible.name: checked ? qsTr("Hide the details of the failure")
                                                 : qsTr("Show the details of the failure")
                    }
                    Button {
                        objectName: "updateMessageButton"
                        text: controller.updateMessageAction
                        // With no case data yet, the list below offers Retry among the ways on.
                        visible: !controller.firstStartFailed
                        enabled: root.importIdle
                        onClicked: controller.startUpdate()
                    }
                }
                Label {
                    objectName: "updateErrorText"
                    visible: detailsButton.checked && controller.updateError !== ""
                    text: controller.updateError
                    textFormat: Text.PlainText
                    color: Theme.text
                    opacity: 0.8
                    wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                    Layout.fillWidth: true
                }
            }
            Connections {
                target: controller
                function onUpdateMessageChanged() {
                    detailsButton.checked = false
                }
            }
        }

        ImportMessage {
            fileImport: fileImport
            Layout.fillWidth: true
            Layout.leftMargin: Theme.margin
            Layout.rightMargin: Theme.margin
            Layout.topMargin: controller.hasProgress || updateMessage.visible ? 0 : Theme.spacing
        }

        AgeSummaryButton {
            objectName: "ageSummaryButton"
            text: controller.ageSummary
            expanded: controller.showAges
            onClicked: controller.showAges = !controller.showAges
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: controller.hasProgress || updateMessage.visible || fileImport.message !== "" ? 0 : Theme.spacing
        }

        // Built the first time it is opened: nineteen toggles cost a noticeable part of a frame.
        Loader {
            active: controller.showAges
            visible: active
            Layout.fillWidth: true
            Layout.leftMargin: Theme.margin
            Layout.rightMargin: Theme.margin
            // By URL with initial properties: a bound inline component cannot be created by a Loader
            // in Qt 6.4.
            Component.onCompleted: setSource("AgeOptionsView.qml", {
                objectName: "ageOptionsView",
                ageOptions: controller.ageOptions
            })
        }

        Item {
            Layout.minimumHeight: 8
        }

        RowLayout {
            spacing: Theme.margin
            Layout.fillWidth: true
            Layout.leftMargin: Theme.margin
            Layout.rightMargin: Theme.margin

            ProminentButton {
                objectName: "statsButton"
                text: qsTr("Change since previous week")
                onClicked: controller.navigation = "StatsView"
            }
            StatSummaryView {
                objectName: "statSummary"
                stats: controller.growthStats
                Layout.fillWidth: true
            }
        }

        Rectangle {
            color: "transparent"
            border.width: 1
            border.color: Theme.accent
            implicitHeight: searchField.implicitHeight + 2 * Theme.spacing
            Layout.fillWidth: true
            Layout.margins: Theme.margin

            TextField {
                id: searchField
                objectName: "searchField"
                anchors.fill: parent
                anchors.margins: Theme.spacing
                placeholderText: qsTr("Search")
                Accessible.name: qsTr("Area")
                inputMethodHints: Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
                text: controller.searchString
                background: Item {}
                onTextEdited: controller.searchString = text
                Keys.onDownPressed: {
                    if (list.count > 0) {
                        if (list.currentIndex < 0)
                            list.currentIndex = 0
                        list.forceActiveFocus()
                    }
                }
            }
        }

        // The areas checked for comparison: how many, the note of a refused check, and the
        // button that opens their comparison.
        RowLayout {
            spacing: Theme.spacing
            Layout.fillWidth: true
            Layout.leftMargin: Theme.margin
            Layout.rightMargin: Theme.margin
            Layout.topMargin: -Theme.spacing

            Label {
                objectName: "checkNote"
                text: controller.checkNote !== "" ? controller.checkNote
                      : controller.checkedCodes.length > 0
                        ? qsTr("%n area(s) checked for comparison", "", controller.checkedCodes.length)
                        : qsTr("Check up to 5 areas (Space or Ctrl+click) to compare them")
                color: controller.checkNote !== "" ? Theme.error : Theme.text
                opacity: controller.checkNote !== "" || controller.checkedCodes.length > 0 ? 1 : 0.7
                elide: Text.ElideRight
                Accessible.role: controller.checkNote !== "" ? Accessible.AlertMessage : Accessible.StaticText
                Accessible.name: text
                Layout.fillWidth: true
            }
            Button {
                objectName: "clearChecksButton"
                text: qsTr("Clear")
                flat: true
                visible: controller.checkedCodes.length > 0
                Accessible.name: qsTr("Uncheck every area")
                onClicked: controller.clearChecked()
            }
            Button {
                objectName: "compareButton"
                text: qsTr("Compare")
                highlighted: enabled
                enabled: controller.checkedCodes.length >= 2
                Accessible.name: qsTr("Compare the checked areas")
                onClicked: controller.openComparison()
            }
        }

        // The header, its rule and the rows, with nothing between them.
        ColumnLayout {
            spacing: 0
            Layout.fillWidth: true
            Layout.fillHeight: true

            RowLayout {
                spacing: Theme.spacing
                Layout.fillWidth: true
                Layout.topMargin: 0
                Layout.leftMargin: 8
                Layout.bottomMargin: 2
                Layout.rightMargin: 4 + list.scrollBarWidth

                // Above the rows' check boxes, so the header sits over the names.
                Item {
                    implicitWidth: 14
                }
                HeaderButton {
                    objectName: "nameHeader"
                    text: qsTr("Area")
                    onClicked: controller.selectSortColumn(AreaListController.NameColumn)
                }
                Item {
                    Layout.fillWidth: true
                }
                // Not a sort key: a heading for the rows' small rate lines.
                Label {
                    objectName: "trendHeader"
                    text: qsTr("Last 8 weeks")
                    font.bold: true
                    font.pointSize: Theme.headlineSize
                    wrapMode: Text.WordWrap
                    horizontalAlignment: Text.AlignHCenter
                    Layout.preferredWidth: Theme.trendColumnWidth
                    Accessible.role: Accessible.ColumnHeader
                    Accessible.name: text
                }
                HeaderButton {
                    objectName: "rateHeader"
                    text: qsTr("Last week cases / 100,000")
                    Layout.preferredWidth: Theme.rateColumnWidth
                    onClicked: controller.selectSortColumn(AreaListController.RateColumn)
                }
                HeaderButton {
                    objectName: "growthHeader"
                    text: qsTr("%age growth in last week")
                    Layout.preferredWidth: Theme.growthColumnWidth
                    onClicked: controller.selectSortColumn(AreaListController.GrowthColumn)
                }
            }

            Rectangle {
                color: Theme.separator
                implicitHeight: 1
                Layout.fillWidth: true
            }

            ListView {
                id: list
                objectName: "areaListView"
                readonly property int scrollBarWidth: scrollBar.visible ? scrollBar.width : 0
                // Where a click checks a row rather than opens it: the check box and a little after.
                readonly property int checkColumnEnd: 10 + 16 + 4

                clip: true
                focus: true
                currentIndex: -1
                keyNavigationEnabled: true
                highlightMoveDuration: 0
                // Rows are made as they come into view, not ahead of it: the list makes the rows
                // of a buffer between frames, and while an import re-runs the search those turns
                // were among the UI thread's longest. A row is cheap enough to make as it appears.
                cacheBuffer: 0
                boundsBehavior: Flickable.StopAtBounds
                spacing: 1
                model: controller.areas
                Accessible.role: Accessible.List
                Accessible.name: qsTr("Areas")
                Layout.fillWidth: true
                Layout.fillHeight: true

                // Under the rows and moving with them: the separators, which show through the
                // one-pixel gaps between rows, and the one pointer area for every row. Rows
                // without items of their own for these are much cheaper to create, and the list
                // creates a screenful of them at once when its areas first arrive.
                MouseArea {
                    id: rowsMouse
                    objectName: "rowsMouse"
                    parent: list.contentItem
                    y: list.originY
                    width: list.width - list.scrollBarWidth
                    height: list.contentHeight
                    hoverEnabled: true
                    z: -1

                    readonly property int hoveredIndex: containsMouse ? list.indexAt(mouseX, mouseY + y) : -1

                    Rectangle {
                        anchors.fill: parent
                        color: Theme.separator
                    }
                    // The separators start where the rows' check boxes do.
                    Rectangle {
                        width: 12
                        height: parent.height
                        color: Theme.rowBackground
                    }

                    onClicked: mouse => {
                        const index = list.indexAt(mouse.x, mouse.y + y)
                        if (index < 0)
                            return
                        list.currentIndex = index
                        list.forceActiveFocus()
                        // Ctrl+click and a click on the box check the row; other clicks open it.
                        const code = controller.areas.codeAt(index)
                        if ((mouse.modifiers & Qt.ControlModifier) || mouse.x < list.checkColumnEnd)
                            controller.toggleChecked(code)
                        else
                            controller.navigation = code
                    }
                }

                // In place of an empty list: what is happening, or what to do. An item over the
                // list rather than its footer, which Qt 6.4 drops when the rows run out.
                EmptyListState {
                    anchors.top: parent.top
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.topMargin: 3 * Theme.margin
                    anchors.leftMargin: 3 * Theme.margin
                    anchors.rightMargin: 3 * Theme.margin
                    visible: controller.emptyListText !== ""
                    text: controller.emptyListText
                    showActions: controller.firstStartFailed
                    actionsEnabled: root.importIdle
                    onImportRequested: root.importCaseData()
                    onAddressRequested: root.openPreferences()
                    onRetryRequested: controller.startUpdate()
                }

                ScrollBar.vertical: ThemedScrollBar {
                    id: scrollBar
                    policy: list.contentHeight > list.height ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
                }

                // Plain items rather than controls: there are hundreds of rows to create and move.
                delegate: Rectangle {
                    id: row
                    required property int index
                    required property string name
                    required property string areaId
                    required property string rateText
                    required property string growthText
                    required property bool checked
                    required property list<real> rateTrend

                    function open() {
                        list.currentIndex = row.index
                        list.forceActiveFocus()
                        controller.navigation = row.areaId
                    }

                    width: ListView.view.width - list.scrollBarWidth
                    height: Math.max(31, nameText.implicitHeight + 13)
                    color: ListView.isCurrentItem ? Theme.selection : (rowsMouse.hoveredIndex === row.index ? Theme.hover : Theme.rowBackground)

                    Accessible.role: Accessible.ListItem
                    Accessible.name: row.name
                    Accessible.description: qsTr("Last week cases / 100,000: %1, %age growth in last week: %2")
                                                .arg(row.rateText).arg(row.growthText)
                    Accessible.selectable: true
                    Accessible.selected: ListView.isCurrentItem
                    Accessible.onPressAction: row.open()
                    Accessible.onToggleAction: controller.toggleChecked(row.areaId)

                    // The row's check for comparison.
                    Rectangle {
                        id: checkBox
                        objectName: "check"
                        anchors.left: parent.left
                        anchors.leftMargin: 10
                        anchors.verticalCenter: parent.verticalCenter
                        width: 16
                        height: 16
                        radius: 3
                        color: row.checked ? Theme.accent : "transparent"
                        border.width: 1
                        border.color: row.checked ? Theme.accent : Theme.gray
                        Accessible.role: Accessible.CheckBox
                        Accessible.name: qsTr("Compare %1").arg(row.name)
                        Accessible.checkable: true
                        Accessible.checked: row.checked
                        Accessible.onToggleAction: controller.toggleChecked(row.areaId)
                        Accessible.onPressAction: controller.toggleChecked(row.areaId)

                        // No glyph on unchecked rows, which are most: the mark's glyph is
                        // looked up only once a row is checked, not as the rows first appear.
                        Text {
                            anchors.centerIn: parent
                            text: row.checked ? "\u2713" : ""
                            font.pixelSize: 13
                            font.bold: true
                            color: Theme.accentText
                        }
                    }

                    Text {
                        id: nameText
                        objectName: "name"
                        anchors.left: checkBox.right
                        anchors.leftMargin: 8
                        anchors.right: trendLine.left
                        anchors.rightMargin: Theme.spacing
                        anchors.verticalCenter: parent.verticalCenter
                        text: row.name
                        // Names come from the download: shown as written, never as markup.
                        textFormat: Text.PlainText
                        color: Theme.text
                        elide: Text.ElideRight
                    }
                    // The seven-day rate over the last eight weeks, centred under its heading,
                    // which the header row places before the rate and growth columns.
                    Sparkline {
                        id: trendLine
                        objectName: "trend"
                        anchors.right: parent.right
                        anchors.rightMargin: 4 + Theme.growthColumnWidth + Theme.rateColumnWidth + 2 * Theme.spacing
                                             + (Theme.trendColumnWidth - width) / 2
                        anchors.verticalCenter: parent.verticalCenter
                        width: Theme.trendColumnWidth - 16
                        height: 20
                        values: row.rateTrend
                        color: Theme.accentForeground
                    }
                    // Right-aligned under the rate header, a little in from its trailing edge so
                    // the figures line up under the header's centred text.
                    Text {
                        id: rateLabel
                        objectName: "rate"
                        anchors.right: growthFrame.left
                        anchors.rightMargin: Theme.spacing + 20
                        anchors.verticalCenter: parent.verticalCenter
                        width: Theme.rateColumnWidth - 20
                        text: row.rateText
                        textFormat: Text.PlainText
                        color: Theme.text
                        horizontalAlignment: Text.AlignRight
                    }
                    // The growth text sits at the trailing edge of its frame, which is centred
                    // under the growth header.
                    Text {
                        id: growthFrame
                        objectName: "growth"
                        anchors.right: parent.right
                        anchors.rightMargin: 4 + (Theme.growthColumnWidth - Theme.growthTextWidth) / 2
                        anchors.verticalCenter: parent.verticalCenter
                        width: Theme.growthTextWidth
                        text: row.growthText
                        textFormat: Text.PlainText
                        color: Theme.text
                        horizontalAlignment: Text.AlignRight
                    }
                }

                Keys.onPressed: event => {
                    const page = Math.max(1, Math.floor(height / 32) - 1)
                    let target = -1
                    if (event.key === Qt.Key_PageDown)
                        target = Math.min(count - 1, Math.max(0, currentIndex) + page)
                    else if (event.key === Qt.Key_PageUp)
                        target = Math.max(0, currentIndex - page)
                    else if (event.key === Qt.Key_Home)
                        target = 0
                    else if (event.key === Qt.Key_End)
                        target = count - 1
                    if (target >= 0 && count > 0) {
                        currentIndex = target
                        event.accepted = true
                    }
                }
                Keys.onSpacePressed: {
                    if (currentIndex >= 0)
                        controller.toggleChecked(controller.areas.codeAt(currentIndex))
                }
                Keys.onReturnPressed: openCurrent()
                Keys.onEnterPressed: openCurrent()
                Keys.onUpPressed: event => {
                    if (currentIndex <= 0) {
                        searchField.forceActiveFocus()
                    } else {
                        event.accepted = false
                    }
                }
                function openCurrent() {
                    if (currentIndex >= 0)
                        controller.navigation = controller.areas.codeAt(currentIndex)
                }

                // The rows are laid out as soon as they change, not in the polish of the frame that
                // shows them: that frame waits a few milliseconds for the window's update request
                // anyway, and the rows are ready by then. Laid out in the polish, they would also
                // mark the scene changed after the frame has taken it, and the software render
                // loop then draws an empty frame that holds the next one back.
                Timer {
                    id: rowsLayout
                    interval: 0
                    onTriggered: list.forceLayout()
                }
                Connections {
                    target: list.model
                    function onRowsInserted() {
                        rowsLayout.start()
                    }
                    function onRowsRemoved() {
                        rowsLayout.start()
                    }
                    function onModelReset() {
                        rowsLayout.start()
                    }
                    function onLayoutChanged() {
                        rowsLayout.start()
                    }
                }
                // The standard ease-in-out curve, so a row starts and ends its move gently.
                move: Transition {
                    enabled: root.sortAnimating
                    NumberAnimation {
                        properties: "x,y"
                        duration: Theme.sortAnimationDuration
                        easing.type: Easing.BezierSpline
                        easing.bezierCurve: [0.42, 0, 0.58, 1, 1, 1]
                    }
                }
                moveDisplaced: Transition {
                    enabled: root.sortAnimating
                    NumberAnimation {
                        properties: "x,y"
                        duration: Theme.sortAnimationDuration
                        easing.type: Easing.BezierSpline
                        easing.bezierCurve: [0.42, 0, 0.58, 1, 1, 1]
                    }
                }
            }
        }
    }

    Timer {
        id: sortAnimationTimer
        interval: Theme.sortAnimationDuration
        onTriggered: root.sortAnimating = false
    }

    Shortcut {
        sequence: StandardShortcuts.Find
        enabled: root.StackView.status === StackView.Active
        onActivated: {
            searchField.forceActiveFocus()
            searchField.selectAll()
        }
    }

    Connections {
        target: controller
        function onNavigationChanged() {
            root.followNavigation()
        }
        function onSortAnimationStarted() {
            root.sortAnimating = true
            sortAnimationTimer.restart()
        }
    }

    // Shows the page of the navigation tag: "StatsView" the growth page, "Compare" the comparison
    // of the checked areas, an area's code that area's details; no tag, the list itself.
    function followNavigation() {
        const view = root.StackView.view
        if (!view)
            return
        const tag = controller.navigation
        if (tag === "") {
            if (view.depth > 1)
                view.pop(null)
            return
        }
        if (view.currentItem !== root)
            return
        if (tag === "StatsView") {
            view.push(growthPage)
            return
        }
        if (tag === "Compare") {
            view.push(comparePage, { areaCodes: controller.checkedCodes, ageOptions: controller.ageOptions })
            return
        }
        const area = controller.areaWithCode(tag)
        if (!area.valid) {
            controller.navigation = ""
            return
        }
        view.push(detailsPage, { area: area, ageOptions: controller.ageOptions })
    }

    // The list became the active page: on its first showing once the window has drawn it, and
    // afterwards each time a pushed page is popped.
    function activate() {
        controller.navigation = ""
        controller.activate()
        list.forceActiveFocus()
    }
    StackView.onActivated: {
        if (hasBeenShown)
            activate()
    }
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

    Component {
        id: growthPage
        GrowthStatsView {
            objectName: "growthStatsView"
            heading: controller.statsHeading
            stats: controller.growthStats
        }
    }
    Component {
        id: comparePage
        CompareView {
            objectName: "compareView"
        }
    }
    Component {
        id: detailsPage
        AreaDetailsView {
            objectName: "areaDetailsView"
        }
    }
}
