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

    CompareController {
        id: controller
        areaCodes: root.areaCodes
        ageOptions: root.ageOptions
    }

    header: PageHeader {
        title: root.title
        onBack: root.back()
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

        ColumnLayout {
            width: scroll.availableWidth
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

            // The table: one row per area, in the chart's colours.
            GridLayout {
                id: table
                objectName: "compareTable"
                visible: controller.errorText === ""
                columns: 5
                columnSpacing: Theme.margin
                rowSpacing: 6
                Accessible.role: Accessible.Table
                Accessible.name: qsTr("Latest figures of the compared areas")
                Layout.fillWidth: true
                Layout.leftMargin: Theme.margin + 48
                Layout.rightMargin: Theme.margin + 48
                Layout.topMargin: Theme.margin
                Layout.bottomMargin: Theme.margin

                Repeater {
                    model: [qsTr("Area"), qsTr("Last week cases / 100,000"), qsTr("%age growth in last week"),
                            qsTr("Cases Since June"), qsTr("%age of pop")]
                    delegate: Label {
                        required property string modelData
                        required property int index
                        text: modelData
                        font.bold: true
                        wrapMode: Text.Wrap
                        horizontalAlignment: index === 0 ? Text.AlignLeft : Text.AlignRight
                        Accessible.role: Accessible.ColumnHeader
                        Layout.fillWidth: index === 0
                        Layout.preferredWidth: index === 0 ? -1 : 110
                    }
                }
                Rectangle {
                    color: Theme.separator
                    implicitHeight: 1
                    Layout.columnSpan: 5
                    Layout.fillWidth: true
                }
                Repeater {
                    model: controller.areas
                    delegate: Row {
                        id: nameCell
                        required property string name
                        required property int line
                        spacing: 6
                        Layout.row: 2 + line
                        Layout.column: 0
                        Layout.fillWidth: true
                        Rectangle {
                            width: 12
                            height: 12
                            radius: 2
                            anchors.verticalCenter: parent.verticalCenter
                            color: chartView.chart.lineColor(nameCell.line)
                        }
                        Label {
                            text: nameCell.name
                            textFormat: Text.PlainText
                            color: Theme.text
                            Accessible.role: Accessible.Cell
                        }
                    }
                }
                Repeater {
                    model: controller.areas
                    delegate: Label {
                        required property int line
                        required property string rateText
                        objectName: "rate"
                        text: rateText
                        horizontalAlignment: Text.AlignRight
                        Accessible.role: Accessible.Cell
                        Layout.row: 2 + line
                        Layout.column: 1
                        Layout.preferredWidth: 110
                    }
                }
                Repeater {
                    model: controller.areas
                    delegate: Label {
                        required property int line
                        required property string growthText
                        objectName: "growth"
                        text: growthText
                        horizontalAlignment: Text.AlignRight
                        Accessible.role: Accessible.Cell
                        Layout.row: 2 + line
                        Layout.column: 2
                        Layout.preferredWidth: 110
                    }
                }
                Repeater {
                    model: controller.areas
                    delegate: Label {
                        required property int line
                        required property string juneCases
                        objectName: "juneCases"
                        text: juneCases
                        horizontalAlignment: Text.AlignRight
                        Accessible.role: Accessible.Cell
                        Layout.row: 2 + line
                        Layout.column: 3
                        Layout.preferredWidth: 110
                    }
                }
                Repeater {
                    model: controller.areas
                    delegate: Label {
                        required property int line
                        required property string juneShare
                        objectName: "juneShare"
                        text: juneShare
                        horizontalAlignment: Text.AlignRight
                        Accessible.role: Accessible.Cell
                        Layout.row: 2 + line
                        Layout.column: 4
                        Layout.preferredWidth: 110
                    }
                }
            }
        }
    }
}
