// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Not `pragma ComponentBehavior: Bound`: Qt 6.4's ListView makes its header again when the rows
// go from some to none, and a bound header component is then not created, so the totals vanish.
// Without it, qmllint counts the header's and rows' use of the page's ids as unqualified access.
// qmllint disable unqualified
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tessaly

// One area's case series for the chosen age bands: the totals since March 2020 and since June
// 2021, and a table of dates, newest first.
Page {
    id: root
    // The code of the area shown.
    required property string areaCode
    // The area as listed, when the list shows it; otherwise its name and populations are read
    // from the store.
    property areaValue area
    // Opens on the heat map of the rates by age band rather than on the series chart.
    property bool showHeatMap: false
    // The list screen's AgeOptions, shared with it.
    required property AgeOptions ageOptions
    readonly property alias controller: controller

    // The page asks to go back: its back button was pressed.
    signal back()

    title: controller.title
    // Heard as the part of the window it is, not as a tab (Qt Quick's role for a page); Qt Quick
    // gives a page its own role again when a screen reader starts.
    Accessible.role: Accessible.Pane
    Accessible.onRoleChanged: Accessible.role = Accessible.Pane

    // A tab of the chart switch: the chosen one underlined in the accent colour, the one with
    // the keyboard focus framed. Screen readers hear a page tab, "selected" when chosen. An item,
    // not a Control: a Control keeps its own accessible role whatever is set here.
    component ChartTab: Item {
        id: tab
        required property string text
        // Set where the tab is used: whether it is the one shown.
        property bool selected: false
        // The focus came by pointer: no frame then, as with the other controls.
        property bool pointerFocus: false
        readonly property bool visualFocus: activeFocus && !pointerFocus
        // The tab asks to be shown, or to move the focus `step` tabs along.
        signal chosen()
        signal moveRequested(int step)

        activeFocusOnTab: true
        implicitWidth: tabLabel.implicitWidth + 28
        implicitHeight: tabLabel.implicitHeight + 16
        onActiveFocusChanged: {
            if (!activeFocus)
                pointerFocus = false
        }
        Rectangle {
            anchors.fill: parent
            color: tabHover.hovered ? Theme.hover : "transparent"
            border.width: tab.visualFocus ? 2 : 0
            border.color: Theme.accentForeground
            radius: 2
            Rectangle {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                height: 3
                color: Theme.accent
                visible: tab.selected
            }
        }
        Label {
            id: tabLabel
            anchors.centerIn: parent
            text: tab.text
            font.bold: tab.selected
            color: Theme.text
            horizontalAlignment: Text.AlignHCenter
            Accessible.ignored: true
        }
        Accessible.role: Accessible.PageTab
        // Qt Quick gives a control or label its own role again when a screen reader starts.
        Accessible.onRoleChanged: Accessible.role = Accessible.PageTab
        Accessible.name: text
        Accessible.focusable: true
        Accessible.focused: activeFocus
        Accessible.selectable: true
        Accessible.selected: selected
        Accessible.onPressAction: chosen()
        Keys.onSpacePressed: chosen()
        Keys.onReturnPressed: chosen()
        Keys.onEnterPressed: chosen()
        // The arrows go to the other tab and show it, as tabs do.
        Keys.onLeftPressed: moveRequested(-1)
        Keys.onRightPressed: moveRequested(1)
        HoverHandler {
            id: tabHover
        }
        TapHandler {
            onTapped: {
                tab.pointerFocus = !tab.activeFocus
                tab.forceActiveFocus(Qt.MouseFocusReason)
                tab.chosen()
            }
        }
    }

    AreaDetailsController {
        id: controller
        area: root.area
        areaCode: root.areaCode
        ageOptions: root.ageOptions
    }

    header: PageHeader {
        title: root.title
        subtitle: root.areaCode
        actionText: qsTr("Export CSV…")
        onBack: root.back()
        onAction: root.exportSeries()
    }

    CsvExportDialog {
        id: exportDialog
        title: qsTr("Export the series as CSV")
        onFileChosen: file => {
            const error = controller.exportCsv(file)
            if (error !== "")
                exportDialog.showError(error)
        }
    }
    function exportSeries() {
        exportDialog.open(controller.suggestedExportFile())
    }
    Shortcut {
        sequence: "Ctrl+E"
        enabled: root.StackView.status === StackView.Active
        onActivated: root.exportSeries()
    }

    // Scrolls the table's view so that `area` of `item` (in the item's coordinates) is seen.
    function reveal(item: Item, area: rect) {
        const top = item.mapToItem(table.contentItem, 0, area.y).y
        table.keepTop = false
        if (top < table.contentY)
            table.contentY = top
        else if (top + area.height > table.contentY + table.height)
            table.contentY = top + area.height - table.height
    }

    StackView.onActivated: {
        controller.activate()
        dateAccess.forceActiveFocus()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: Theme.spacing

        AgeChooser {
            objectName: "ageChooser"
            ageOptions: root.ageOptions
            Layout.topMargin: Theme.spacing
        }

        AlertText {
            objectName: "errorText"
            text: controller.errorText
            color: Theme.error
            horizontalAlignment: Text.AlignHCenter
            Layout.fillWidth: true
            Layout.margins: Theme.margin
        }

        Item {
            Layout.minimumHeight: 8
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            ListView {
                id: table
                objectName: "dateTable"
                readonly property int scrollBarWidth: tableScrollBar.visible ? tableScrollBar.width : 0
                // Set when the header changes its chart: the view stays at its top until the user scrolls.
                property bool keepTop: false
                onOriginYChanged: {
                    if (keepTop)
                        contentY = originY
                }
                onMovementStarted: keepTop = false

                anchors.fill: parent
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                keyNavigationEnabled: false
                model: controller.rows

                ScrollBar.vertical: ThemedScrollBar {
                    id: tableScrollBar
                    policy: table.contentHeight > table.height ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
                    Accessible.name: qsTr("Scroll the daily figures")
                }

                header: ColumnLayout {
                    width: table.width - table.scrollBarWidth
                    spacing: Theme.spacing

                    // Two blocks over the four table columns, so each figure sits above a column.
                    RowLayout {
                        objectName: "totals"
                        spacing: Theme.spacing
                        Layout.fillWidth: true
                        Layout.leftMargin: Theme.margin
                        Layout.rightMargin: Theme.margin

                        TotalsBlock {
                            heading: qsTr("Total cases")
                            cases: root.controller.totalCases
                            share: root.controller.totalShare
                            casesName: "totalCases"
                            shareName: "totalShare"
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                        }
                        TotalsBlock {
                            heading: qsTr("Cases since June 2021")
                            cases: root.controller.juneCases
                            share: root.controller.juneShare
                            casesName: "juneCases"
                            shareName: "juneShare"
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                        }
                    }

                    // Copies the day picked on the chart, else the current table row.
                    Shortcut {
                        sequences: [StandardKey.Copy]
                        enabled: root.StackView.status === StackView.Active
                        onActivated: {
                            const chart = chartView.chart
                            if (chart.currentIndex >= 0)
                                controller.copyDay(chart.currentIndex)
                            else if (table.currentIndex >= 0)
                                controller.copyDay(chart.count - 1 - table.currentIndex)
                        }
                    }

                    // The series chart, or the heat map of every band by week.
                RowLayout {
                    id: chartTabs
                    objectName: "chartTabs"
                    property int currentIndex: root.showHeatMap ? 1 : 0
                    readonly property list<Item> tabs: [seriesTab, heatMapTab]
                    // Shows the tab `step` away from the current one and gives it the focus.
                    function move(step: int) {
                        currentIndex = (currentIndex + step + tabs.length) % tabs.length
                        tabs[currentIndex].forceActiveFocus(Qt.TabFocusReason)
                    }
                    spacing: 6
                    Accessible.role: Accessible.PageTabList
                    Accessible.name: qsTr("Chart")
                    Layout.leftMargin: Theme.margin
                    Layout.topMargin: Theme.spacing
                    // The two differ in height; the view shows its top while the header is laid
                    // out again, so that the chosen one is seen whole instead of the rows keeping
                    // their place.
                    onCurrentIndexChanged: {
                        table.keepTop = true
                        table.positionViewAtBeginning()
                    }

                    ChartTab {
                        id: seriesTab
                        objectName: "seriesTab"
                        text: qsTr("Cases and rate")
                        selected: chartTabs.currentIndex === 0
                        onChosen: chartTabs.currentIndex = 0
                        onMoveRequested: step => chartTabs.move(step)
                    }
                    ChartTab {
                        id: heatMapTab
                        objectName: "heatMapTab"
                        text: qsTr("Rates by age band")
                        selected: chartTabs.currentIndex === 1
                        onChosen: chartTabs.currentIndex = 1
                        onMoveRequested: step => chartTabs.move(step)
                    }
                }

                SeriesChartView {
                        id: chartView
                        objectName: "seriesChartView"
                        series: controller.chartSeries
                        visible: chartTabs.currentIndex === 0
                        Layout.fillWidth: true
                        Layout.leftMargin: Theme.margin
                        Layout.rightMargin: Theme.margin
                    }

                    AgeHeatMapView {
                        id: heatMapView
                        objectName: "ageHeatMapView"
                        // In a low window the picked cell is scrolled into view.
                        onCursorMoved: area => root.reveal(heatMapView, area)
                        heatMap: controller.heatMap
                        markedAges: controller.selectedAges
                        visible: chartTabs.currentIndex === 1
                        Layout.fillWidth: true
                        Layout.leftMargin: Theme.margin
                        Layout.rightMargin: Theme.margin
                    }

                    DateRow {
                        objectName: "tableHeader"
                        headline: true
                        dateCell: qsTr("Date")
                        dayCell: qsTr("Day")
                        weekCell: qsTr("7 Day")
                        rateCell: qsTr("7 Day / 100,000")
                        Layout.fillWidth: true
                        Layout.topMargin: Theme.spacing
                    }
                    Rectangle {
                        color: Theme.separator
                        implicitHeight: 1
                        Layout.fillWidth: true
                    }
                }

                delegate: DateRow {
                    id: dateRow
                    required property int index
                    required property string date
                    required property string dayText
                    required property string weekText
                    required property string rateText
                    width: ListView.view.width - table.scrollBarWidth
                    dateCell: date
                    dayCell: dayText
                    weekCell: weekText
                    rateCell: rateText
                    current: index === dateAccess.currentRow
                    focused: dateAccess.activeFocus
                    TapHandler {
                        onTapped: {
                            dateAccess.currentRow = dateRow.index
                            dateAccess.forceActiveFocus()
                        }
                    }
                }
            }

            // The rows as a table for the keyboard and for screen readers: the arrow keys, Page
            // Up/Down, Home and End move through every date, and the view scrolls to the row.
            AccessibleTable {
                id: dateAccess
                objectName: "dateTableAccess"
                anchors.fill: table
                // The linter of Qt 6.4 does not see this model as an item model.
                model: controller.rows // qmllint disable type
                view: table
                title: qsTr("Daily cases of %1").arg(root.title)
                description: qsTr("Newest date first. Up and Down move by a day, Page Up and Page Down by a page.")
                columns: [qsTr("Date"), qsTr("Day"), qsTr("7 Day"), qsTr("7 Day / 100,000")]
                roles: ["date", "dayText", "weekText", "rateText"]
                pageRows: Math.max(1, Math.floor(table.height / 28) - 1)
                Accessible.role: Accessible.Table
                Accessible.name: title
                onCurrentRowChanged: {
                    if (currentRow < 0)
                        return
                    table.currentIndex = currentRow
                    table.keepTop = false
                    table.positionViewAtIndex(currentRow, ListView.Contain)
                }
            }
        }
    }
}
