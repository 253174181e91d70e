// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tessaly

// An area's weekly cases per 100,000 for every age band: a row per band, a column per week with
// the newest at the right. The last year comes first; the range buttons, a drag, the wheel or the
// scroll bar reach the rest. The pointer or the arrow keys pick a cell, whose figures are shown
// above the map.
ColumnLayout {
    id: root
    required property heatMapValue heatMap
    // The bands chosen on the screen, marked on the map.
    required property var markedAges
    readonly property alias chart: chart
    // The picked cell's figures as one line, empty while no cell is picked.
    readonly property string currentText: {
        if (chart.currentWeek < 0)
            return ""
        if (chart.currentPartialStart !== "")
            return qsTr("Ages %1, %2 to %3: %4 cases, %5 per 100,000").arg(chart.currentAge)
                .arg(chart.currentPartialStart).arg(chart.currentWeekEnding).arg(chart.currentCases)
                .arg(chart.currentRate)
        return qsTr("Ages %1, week ending %2: %3 cases, %4 per 100,000").arg(chart.currentAge)
            .arg(chart.currentWeekEnding).arg(chart.currentCases).arg(chart.currentRate)
    }

    // The picked cell moved while the map has the focus: `area` (in this view's coordinates)
    // is to be scrolled into view.
    signal cursorMoved(rect area)

    spacing: 4

    Connections {
        target: chart
        function onCurrentChanged() {
            if (!chart.activeFocus || chart.currentWeek < 0)
                return
            const centre = chart.cellCentre(chart.currentWeek, chart.currentBand)
            const point = chart.mapToItem(root, centre.x, centre.y)
            root.cursorMoved(Qt.rect(point.x, point.y - 20, 1, 40))
        }
    }

    RowLayout {
        spacing: Theme.spacing
        Layout.fillWidth: true

        Label {
            objectName: "heatMapReadout"
            text: root.currentText !== "" ? root.currentText
                  : (chart.count > 0 ? qsTr("Weekly cases per 100,000 by age band; the chosen bands in bold") : "")
            color: Theme.text
            elide: Text.ElideRight
            Layout.fillWidth: true
        }
        Repeater {
            model: [
                { label: qsTr("6 months"), weeks: 26 },
                { label: qsTr("1 year"), weeks: 52 },
                { label: qsTr("All"), weeks: 0 }
            ]
            delegate: Button {
                required property var modelData
                objectName: "heatRange" + modelData.weeks
                text: modelData.label
                flat: true
                checkable: true
                checked: chart.windowWeeks === modelData.weeks
                focusPolicy: Qt.TabFocus
                Accessible.name: qsTr("Show %1").arg(modelData.label)
                onClicked: chart.windowWeeks = modelData.weeks
            }
        }
    }

    AgeHeatMapChart {
        id: chart
        objectName: "ageHeatMap"
        heatMap: root.heatMap
        markedAges: root.markedAges
        font: Theme.bodyFont
        textColor: Theme.text
        emptyColor: Theme.dark ? "#8e8e93" : "#aeaeb2"
        cursorColor: Theme.accent
        markColor: Theme.accentForeground
        legendTitle: qsTr("Cases in the week per 100,000:")
        emptyLabel: qsTr("no population known")
        Layout.fillWidth: true
        Layout.preferredHeight: implicitHeight
        Accessible.role: Accessible.Chart
        Accessible.name: qsTr("Weekly cases per 100,000 by age band")
        // The picked cell's figures; before the first, how to pick one.
        Accessible.description: root.currentText !== "" ? root.currentText
                                : qsTr("The arrow keys pick a week and an age band")

        // Shows where keyboard focus is.
        Rectangle {
            anchors.fill: parent
            anchors.margins: -2
            color: "transparent"
            border.width: 1
            border.color: Theme.accent
            visible: chart.activeFocus
        }
        Text {
            objectName: "noWeeks"
            visible: chart.count === 0
            anchors.centerIn: parent
            text: qsTr("No cases recorded for this area")
            color: Theme.text
            opacity: 0.75
        }
    }

    ThemedScrollBar {
        objectName: "heatMapScrollBar"
        orientation: Qt.Horizontal
        Accessible.name: qsTr("Scroll the weeks")
        // Keeps its place while everything is shown, so the map's height never changes.
        enabled: chart.shownCount < chart.count
        opacity: enabled ? 1 : 0
        size: chart.count > 0 ? chart.shownCount / chart.count : 1
        position: chart.count > 0 ? chart.firstShown / chart.count : 0
        policy: ScrollBar.AlwaysOn
        Layout.fillWidth: true
        onPositionChanged: {
            if (pressed)
                chart.firstShown = Math.round(position * chart.count)
        }
    }
}
