// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tessaly

// The compared areas' seven-day rates per 100,000 as one coloured line each over a shared date
// axis, with a legend of their names and latest rates. The last 90 days come first; the range
// buttons, a drag, the wheel or the scroll bar reach the rest. The pointer or the arrow keys pick
// a day, whose rates the legend then shows.
ColumnLayout {
    id: root
    required property compareSeries series
    required property ComparedAreasModel areas
    readonly property alias chart: chart

    spacing: 4

    RowLayout {
        spacing: Theme.spacing
        Layout.fillWidth: true

        Label {
            objectName: "chartReadout"
            text: chart.currentIndex >= 0 ? qsTr("7 day cases per 100,000 on %1").arg(chart.currentDate)
                  : (chart.count > 0 ? qsTr("7 day cases per 100,000, latest") : "")
            color: Theme.text
            elide: Text.ElideRight
            Layout.fillWidth: true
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

    // The legend: one entry per area in its line's colour, with the rate of the picked day or,
    // while none is picked, its latest rate and growth.
    Flow {
        objectName: "legend"
        spacing: Theme.margin
        Layout.fillWidth: true
        Layout.leftMargin: plotArea.axisWidth

        Repeater {
            model: root.areas
            delegate: Row {
                id: entry
                required property string name
                required property int line
                required property string rateText
                required property string growthText
                required property bool hasRates
                readonly property string figures: !entry.hasRates ? qsTr("no rate")
                    : chart.currentIndex >= 0 ? chart.currentRate(entry.line)
                    : qsTr("%1 per 100,000, growth %2").arg(entry.rateText).arg(entry.growthText)

                objectName: "legendEntry"
                spacing: 6
                Accessible.role: Accessible.StaticText
                Accessible.name: qsTr("%1: %2").arg(entry.name).arg(entry.figures)

                Rectangle {
                    width: 18
                    height: 3
                    radius: 1
                    anchors.verticalCenter: parent.verticalCenter
                    color: chart.lineColor(entry.line)
                    opacity: entry.hasRates ? 1 : 0.35
                }
                Label {
                    text: entry.name
                    textFormat: Text.PlainText
                    font.bold: true
                    color: Theme.text
                    Accessible.ignored: true
                }
                Label {
                    objectName: "legendFigures"
                    text: entry.figures
                    color: Theme.text
                    opacity: 0.8
                    Accessible.ignored: true
                }
            }
        }
    }

    Item {
        id: plotArea
        readonly property int axisWidth: 48
        readonly property int dateAxisHeight: dateMetrics.height + 6

        implicitHeight: 240 + dateAxisHeight
        Layout.fillWidth: true
        Layout.preferredHeight: implicitHeight

        FontMetrics {
            id: dateMetrics
            font: Theme.bodyFont
        }

        CompareChart {
            id: chart
            objectName: "compareChart"
            series: root.series
            x: plotArea.axisWidth
            y: dateMetrics.height / 2
            width: plotArea.width - 2 * plotArea.axisWidth
            height: plotArea.height - plotArea.dateAxisHeight - y
            dark: Theme.dark
            gridColor: Theme.separator
            cursorColor: Theme.accent
            Accessible.role: Accessible.Chart
            Accessible.name: qsTr("7 day cases per 100,000 of each area by date")
            // The picked day with every area's rate; before the first, how to pick one.
            Accessible.description: chart.count > 0 && chart.currentIndex >= 0 ? chart.readout(chart.currentIndex)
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

        Repeater {
            model: chart.rateTicks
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
            width: chart.width - 2 * Theme.margin
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            text: qsTr("No rates: the population of these age bands is not known for these areas")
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
