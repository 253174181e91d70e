// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tessaly

// An area's history: daily cases as bars (left axis) and the seven-day rate per 100,000 as a line
// (right axis) under a date axis. The last 90 days come first; the range buttons, a drag, the
// wheel or the scroll bar reach the rest. The pointer or the arrow keys pick a day, whose figures
// are shown above the plot. The "England" switch adds England's rate as a dashed line.
ColumnLayout {
    id: root
    required property chartSeries series
    readonly property alias chart: chart
    // England's line is drawn.
    property alias showEngland: englandSwitch.checked
    // The picked day's figures as one line, empty while no day is picked.
    readonly property string currentText: chart.currentIndex >= 0
        ? qsTr("%1: %2 cases, %3 in 7 days, %4 per 100,000").arg(chart.currentDate)
              .arg(chart.currentCases).arg(chart.currentWeekCases).arg(chart.currentRate)
          + (chart.currentEnglandRate !== "" ? qsTr("; England %1 per 100,000").arg(chart.currentEnglandRate) : "")
        : ""

    EnglandRates {
        id: englandLine
        series: root.series
    }

    spacing: 4

    RowLayout {
        spacing: Theme.spacing
        Layout.fillWidth: true

        // The picked day's figures, or what the chart shows while none is picked.
        Label {
            objectName: "chartReadout"
            text: root.currentText !== "" ? root.currentText
                  : (chart.count > 0 ? qsTr("Daily cases (bars) and 7 day cases per 100,000 (line)") : "")
            color: Theme.text
            elide: Text.ElideRight
            Layout.fillWidth: true
        }
        // The legend's England entry and its switch: a dashed line beside the name.
        Row {
            spacing: 4
            Layout.alignment: Qt.AlignVCenter
            Repeater {
                model: 3
                delegate: Rectangle {
                    required property int index
                    width: 5
                    height: 2
                    color: chart.englandColor
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
            CheckBox {
                id: englandSwitch
                objectName: "englandLineSwitch"
                text: qsTr("England")
                enabled: englandLine.rates.length > 0
                focusPolicy: Qt.TabFocus
                Accessible.name: qsTr("Show England's 7 day rate per 100,000 as a dashed line")
            }
        }
        Repeater {
            model: [
                { label: qsTr("90 days"), days: 90 },
                { label: qsTr("1 year"), days: 365 },
                { label: qsTr("All"), days: 0 }
            ]
            delegate: Button {
                required property var modelData
                objectName: "range" + modelData.days
                text: modelData.label
                flat: true
                checkable: true
                checked: chart.windowDays === modelData.days
                focusPolicy: Qt.TabFocus
                Accessible.name: qsTr("Show %1").arg(modelData.label)
                onClicked: chart.windowDays = modelData.days
            }
        }
    }

    Item {
        id: plotArea
        readonly property int axisWidth: 48
        readonly property int dateAxisHeight: dateMetrics.height + 6

        implicitHeight: 200 + dateAxisHeight
        Layout.fillWidth: true
        Layout.preferredHeight: implicitHeight

        FontMetrics {
            id: dateMetrics
            font: Theme.bodyFont
        }

        SeriesChart {
            id: chart
            objectName: "seriesChart"
            series: root.series
            x: plotArea.axisWidth
            y: dateMetrics.height / 2
            width: plotArea.width - 2 * plotArea.axisWidth
            height: plotArea.height - plotArea.dateAxisHeight - y
            barColor: Theme.dark ? "#3d5f8f" : "#a9c4ea"
            lineColor: Theme.dark ? "#ff8a7a" : "#c0392b"
            englandColor: Theme.dark ? "#d0d0d0" : "#404040"
            englandRates: englandSwitch.checked ? englandLine.rates : []
            gridColor: Theme.separator
            cursorColor: Theme.accent
            Accessible.role: Accessible.Chart
            Accessible.name: qsTr("Cases and 7 day rate by date")
            // The picked day's figures; before the first, how to pick one.
            Accessible.description: root.currentText !== "" ? root.currentText
                                    : qsTr("Left and Right pick a day, Home and End the first and the last")

            // Shows where keyboard focus is.
            Rectangle {
                anchors.fill: parent
                anchors.margins: -2
                color: "transparent"
                border.width: 1
                border.color: Theme.accent
                visible: chart.activeFocus
            }
        }

        // Case counts on the left, rates on the right, each level of the grid labelled.
        Repeater {
            model: chart.caseTicks
            delegate: Text {
                required property var modelData
                x: plotArea.axisWidth - width - 6
                y: chart.y + modelData.position - height / 2
                text: modelData.label
                font.pointSize: dateMetrics.font.pointSize * 0.85
                color: Theme.text
                opacity: 0.75
            }
        }
        Repeater {
            model: chart.rateTicks
            delegate: Text {
                required property var modelData
                x: chart.x + chart.width + 6
                y: chart.y + modelData.position - height / 2
                text: modelData.label
                font.pointSize: dateMetrics.font.pointSize * 0.85
                color: chart.lineColor
            }
        }
        Repeater {
            model: chart.dateTicks
            delegate: Item {
                id: dateTick
                required property var modelData
                x: chart.x + modelData.position
                y: chart.y + chart.height

                Rectangle {
                    width: 1
                    height: 4
                    color: Theme.text
                    opacity: 0.5
                }
                Text {
                    x: -width / 2
                    y: 5
                    text: dateTick.modelData.label
                    font.pointSize: dateMetrics.font.pointSize * 0.85
                    color: Theme.text
                    opacity: 0.75
                }
            }
        }
        Text {
            objectName: "noRates"
            visible: chart.count > 0 && !chart.hasRates
            anchors.centerIn: chart
            text: qsTr("No rate: the population of these age bands is not known")
            color: Theme.text
            opacity: 0.75
        }
    }

    ThemedScrollBar {
        objectName: "chartScrollBar"
        orientation: Qt.Horizontal
        Accessible.name: qsTr("Scroll the chart's dates")
        // Keeps its place while everything is shown, so the chart's height never changes.
        enabled: chart.shownCount < chart.count
        opacity: enabled ? 1 : 0
        size: chart.count > 0 ? chart.shownCount / chart.count : 1
        position: chart.count > 0 ? chart.firstShown / chart.count : 0
        policy: ScrollBar.AlwaysOn
        Layout.fillWidth: true
        Layout.leftMargin: plotArea.axisWidth
        Layout.rightMargin: plotArea.axisWidth
        onPositionChanged: {
            if (pressed)
                chart.firstShown = Math.round(position * chart.count)
        }
    }
}
