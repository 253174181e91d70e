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

    // A tab of the chart switch, the chosen one underlined in the accent colour: Fusion tells
    // the chosen tab apart only by a slightly lighter face.
    component ChartTab: TabButton {
        id: tab
        width: implicitWidth

        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 2
            color: Theme.accent
            visible: tab.checked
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

    StackView.onActivated: {
        controller.activate()
        table.forceActiveFocus()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: Theme.spacing

        AgeChooser {
            objectName: "ageChooser"
            ageOptions: root.ageOptions
            Layout.topMargin: Theme.spacing
        }

        Label {
            objectName: "errorText"
            visible: controller.errorText !== ""
            text: controller.errorText
            color: Theme.error
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            Accessible.role: Accessible.AlertMessage
            Accessible.name: text
            Layout.fillWidth: true
            Layout.margins: Theme.margin
        }

        Item {
            Layout.minimumHeight: 8
        }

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

            clip: true
            focus: true
            boundsBehavior: Flickable.StopAtBounds
            model: controller.rows
            Layout.fillWidth: true
            Layout.fillHeight: true

            ScrollBar.vertical: ThemedScrollBar {
                id: tableScrollBar
                policy: table.contentHeight > table.height ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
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
                        heading: qsTr("Cases Since June")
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
                TabBar {
                    id: chartTabs
                    objectName: "chartTabs"
                    currentIndex: root.showHeatMap ? 1 : 0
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
                        objectName: "seriesTab"
                        text: qsTr("Cases and rate")
                    }
                    ChartTab {
                        objectName: "heatMapTab"
                        text: qsTr("Rates by age band")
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
                    objectName: "ageHeatMapView"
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
                required property string date
                required property string dayText
                required property string weekText
                required property string rateText
                width: ListView.view.width - table.scrollBarWidth
                dateCell: date
                dayCell: dayText
                weekCell: weekText
                rateCell: rateText
            }
        }
    }
}
