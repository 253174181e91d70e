// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tessaly

// The areas checked on the list side by side for the chosen age bands: their seven-day rates as
// lines on one chart, and a table of their latest rate, growth and cases since June.
Page {
    id: root
    // The codes of the areas to compare, in the order they were checked.
    required property var areaCodes
    // The list screen's AgeOptions, shared with it.
    required property AgeOptions ageOptions
    readonly property alias controller: controller

    // The page asks to go back: its back button was pressed.
    signal back()

    title: qsTr("Compare areas")
    // Heard as the part of the window it is, not as a tab (Qt Quick's role for a page); Qt Quick
    // gives a page its own role again when a screen reader starts.
    Accessible.role: Accessible.Pane
    Accessible.onRoleChanged: Accessible.role = Accessible.Pane

    // A figure of the table, at the trailing edge of its column.
    component Figure: Label {
        required property int tableColumn
        horizontalAlignment: Text.AlignRight
        Accessible.ignored: true
        Layout.preferredWidth: 110
    }

    CompareController {
        id: controller
        areaCodes: root.areaCodes
        ageOptions: root.ageOptions
    }

    header: PageHeader {
        title: root.title
        actionText: qsTr("Export CSV…")
        onBack: root.back()
        onAction: root.exportComparison()
    }

    CsvExportDialog {
        id: exportDialog
        objectName: "compareExportDialog"
        title: qsTr("Export the comparison as CSV")
        onFileChosen: file => {
            const error = controller.exportCsv(file)
            if (error !== "")
                exportDialog.showError(error)
        }
    }
    function exportComparison() {
        exportDialog.open(controller.suggestedExportFile())
    }
    Shortcut {
        sequence: "Ctrl+E"
        enabled: root.StackView.status === StackView.Active
        onActivated: root.exportComparison()
    }
    // Copies the day picked on the chart, else the table's current row, each under its headings.
    Shortcut {
        sequences: [StandardShortcuts.Copy]
        enabled: root.StackView.status === StackView.Active
        onActivated: {
            if (chartView.chart.currentIndex >= 0)
                controller.copyDay(chartView.chart.currentIndex)
            else
                controller.copyRow(Math.max(0, compareAccess.currentRow))
        }
    }

    // Scrolls the page so that `item` is seen whole.
    function ensureVisible(item: Item) {
        const flick = scroll.contentItem as Flickable
        if (!flick)
            return
        const top = item.mapToItem(flick.contentItem, 0, 0).y
        if (top < flick.contentY)
            flick.contentY = top
        else if (top + item.height > flick.contentY + flick.height)
            flick.contentY = top + item.height - flick.height
    }

    StackView.onActivated: {
        controller.activate()
        chartView.chart.forceActiveFocus()
    }

    ScrollView {
        id: scroll
        anchors.fill: parent
        contentWidth: availableWidth
        clip: true
        // Placed where the style places the view's own one.
        ScrollBar.vertical: ThemedScrollBar {
            parent: scroll
            x: scroll.mirrored ? 0 : scroll.width - width
            y: scroll.topPadding
            height: scroll.availableHeight
            Accessible.name: qsTr("Scroll the comparison")
        }
        // The content is as wide as the view: no horizontal scroll bar, seen or read.
        ScrollBar.horizontal.policy: ScrollBar.AlwaysOff

        ColumnLayout {
            width: scroll.availableWidth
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

            CompareChartView {
                id: chartView
                objectName: "compareChartView"
                visible: controller.errorText === ""
                series: controller.series
                areas: controller.areas
                Layout.fillWidth: true
                Layout.leftMargin: Theme.margin
                Layout.rightMargin: Theme.margin
                Layout.topMargin: Theme.spacing
            }

            // The table: one row per area, in the chart's colours, read by screen readers
            // through its AccessibleTable, row by row.
            Item {
                id: tableArea
                visible: controller.errorText === ""
                implicitHeight: tableColumn.implicitHeight
                Layout.fillWidth: true
                Layout.leftMargin: Theme.margin + 48
                Layout.rightMargin: Theme.margin + 48
                Layout.topMargin: Theme.margin
                Layout.bottomMargin: Theme.margin

                Column {
                    id: tableColumn
                    objectName: "compareTable"
                    width: parent.width
                    spacing: 6

                    RowLayout {
                        width: tableColumn.width
                        spacing: Theme.margin
                        Repeater {
                            // As shown; the table's own headings are these as spoken.
                            model: [qsTr("Area"), qsTr("Last week cases / 100,000"), qsTr("%age growth in last week"),
                                    qsTr("Cases since June 2021"), qsTr("%age of pop")]
                            delegate: Label {
                                required property string modelData
                                required property int index
                                text: modelData
                                font.bold: true
                                wrapMode: Text.Wrap
                                horizontalAlignment: index === 0 ? Text.AlignLeft : Text.AlignRight
                                Accessible.ignored: true
                                Layout.fillWidth: index === 0
                                Layout.preferredWidth: index === 0 ? -1 : 110
                            }
                        }
                    }
                    Rectangle {
                        color: Theme.separator
                        width: tableColumn.width
                        height: 1
                    }
                    Column {
                        id: tableRows
                        width: tableColumn.width
                        spacing: 6

                        Repeater {
                            id: tableRowRepeater
                            model: controller.areas
                            delegate: Item {
                                id: tableRow
                                required property int index
                                required property string name
                                required property int line
                                required property string rateText
                                required property string growthText
                                required property string juneCases
                                required property string juneShare
                                readonly property bool current: compareAccess.activeFocus
                                                                && index === compareAccess.currentRow

                                width: tableRows.width
                                implicitHeight: rowCells.implicitHeight + 4

                                Rectangle {
                                    anchors.fill: parent
                                    anchors.leftMargin: -4
                                    anchors.rightMargin: -4
                                    visible: tableRow.current
                                    color: Theme.selection
                                    border.width: 2
                                    border.color: Theme.accentForeground
                                    radius: 2
                                }

                                RowLayout {
                                    id: rowCells
                                    anchors.fill: parent
                                    spacing: Theme.margin

                                    Row {
                                        property int tableColumn: 0
                                        spacing: 6
                                        Layout.fillWidth: true
                                        Rectangle {
                                            width: 12
                                            height: 12
                                            radius: 2
                                            anchors.verticalCenter: parent.verticalCenter
                                            color: chartView.chart.lineColor(tableRow.line)
                                        }
                                        Label {
                                            text: tableRow.name
                                            textFormat: Text.PlainText
                                            color: Theme.text
                                            Accessible.ignored: true
                                        }
                                    }
                                    Figure {
                                        objectName: "rate"
                                        tableColumn: 1
                                        text: tableRow.rateText
                                    }
                                    Figure {
                                        id: growthCell
                                        objectName: "growth"
                                        tableColumn: 2
                                        text: tableRow.growthText
                                        InfiniteGrowthNote {
                                            anchors.fill: parent
                                            shownText: growthCell.text
                                        }
                                    }
                                    Figure {
                                        objectName: "juneCases"
                                        tableColumn: 3
                                        text: tableRow.juneCases
                                    }
                                    Figure {
                                        objectName: "juneShare"
                                        tableColumn: 4
                                        text: tableRow.juneShare
                                    }
                                }
                                TapHandler {
                                    onTapped: {
                                        compareAccess.currentRow = tableRow.index
                                        compareAccess.forceActiveFocus()
                                    }
                                }
                            }
                        }
                    }
                }

                AccessibleTable {
                    id: compareAccess
                    objectName: "compareTableAccess"
                    anchors.fill: parent
                    // The linter of Qt 6.4 does not see this model as an item model.
                    model: controller.areas // qmllint disable type
                    view: tableRows
                    title: qsTr("Latest figures of the compared areas")
                    // The headings as spoken: "%age" would be read "percent age".
                    columns: [qsTr("Area"), qsTr("Last week cases per 100,000"), qsTr("Percentage growth in last week"),
                              qsTr("Cases since June 2021"), qsTr("Percentage of population")]
                    roles: ["name", "rateText", "growthText", "juneCases", "juneShare"]
                    Accessible.role: Accessible.Table
                    Accessible.name: title
                    // Keeps the current row in view in a short window.
                    onCurrentRowChanged: {
                        if (currentRow < 0 || !activeFocus)
                            return
                        const row = tableRowRepeater.itemAt(currentRow)
                        if (row)
                            root.ensureVisible(row)
                    }
                }
            }
        }
    }
}
