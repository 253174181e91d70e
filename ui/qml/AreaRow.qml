// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

pragma ComponentBehavior: Bound
import QtQuick
import Tessaly

// One row of the area list: the check for comparison, the name, the rate line of the last eight
// weeks, the rate and the growth. Plain items rather than controls: there are hundreds of rows to
// create and move. The list's one pointer area handles the clicks; the row only paints its hover.
Rectangle {
    id: row
    required property int index
    required property string name
    required property string areaId
    required property string rateText
    required property string growthText
    required property bool checked
    required property list<real> rateTrend
    // The pointer is over the row.
    property bool hovered: false
    // The rate and growth columns, under the header's.
    property int rateColumnWidth: Theme.rateColumnWidth
    property int growthColumnWidth: Theme.growthColumnWidth
    signal openRequested
    signal checkToggled

    // What the tooltip says with the pointer at `x` (in the row's coordinates): over the rate
    // line, its first and last week; over an infinite growth, why; elsewhere the name and code.
    function toolTipAt(x: real): string {
        const named = qsTr("%1 (%2)").arg(row.name).arg(row.areaId)
        if (x >= trendLine.x - 8 && x <= trendLine.x + trendLine.width + 8) {
            const values = row.rateTrend
            if (values.length === 0)
                return qsTr("%1: no rates for the last eight weeks").arg(named)
            return qsTr("%1: cases per 100,000 in seven days over the last eight weeks, from %2 to %3")
                .arg(named).arg(Math.round(values[0])).arg(Math.round(values[values.length - 1]))
        }
        if (x >= growthFrame.x && row.growthText.indexOf("∞") >= 0)
            return qsTr("%1: the week before had no cases, so the rise cannot be written as a percentage")
                .arg(named)
        return named
    }

    height: Math.max(31, nameText.implicitHeight + 13)
    color: ListView.isCurrentItem ? Theme.selection : (row.hovered ? Theme.hover : Theme.rowBackground)
    // The keyboard's row: ringed while the list has the focus.
    border.width: ListView.isCurrentItem && ListView.view && ListView.view.activeFocus ? Theme.focusRingWidth : 0
    border.color: Theme.focusRing

    // Heard as "Plymouth, list item, checked", then where it is and its figures: only the rows in
    // view exist, so the row says its place among all of them itself.
    Accessible.role: Accessible.ListItem
    Accessible.name: row.name
    Accessible.description: qsTr("%1 of %2. Last week cases per 100,000: %3, percentage growth in last week: %4")
                                .arg(row.index + 1).arg(ListView.view ? ListView.view.count : 0)
                                .arg(row.rateText).arg(row.growthText)
    Accessible.selectable: true
    Accessible.selected: ListView.isCurrentItem
    Accessible.focusable: true
    Accessible.focused: ListView.isCurrentItem && ListView.view && ListView.view.activeFocus
    Accessible.checkable: true
    Accessible.checked: row.checked
    Accessible.onPressAction: row.openRequested()
    Accessible.onToggleAction: row.checkToggled()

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
        // The row itself is checkable and reports its check; the box is only its picture.
        Accessible.ignored: true

        // No glyph on unchecked rows, which are most: the mark's glyph is looked up only once a
        // row is checked, not as the rows first appear.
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
    // The seven-day rate over the last eight weeks, centred under its heading, which the header
    // row places before the rate and growth columns.
    Sparkline {
        id: trendLine
        objectName: "trend"
        anchors.right: parent.right
        anchors.rightMargin: 4 + row.growthColumnWidth + row.rateColumnWidth + 2 * Theme.spacing
                             + (Theme.trendColumnWidth - width) / 2
        anchors.verticalCenter: parent.verticalCenter
        width: Theme.trendColumnWidth - 16
        height: 20
        values: row.rateTrend
        color: Theme.accentForeground
    }
    // Right-aligned under the rate header, a little in from its trailing edge so the figures line
    // up under the header's centred text.
    Text {
        id: rateLabel
        objectName: "rate"
        anchors.right: growthFrame.left
        anchors.rightMargin: Theme.spacing + 20
        anchors.verticalCenter: parent.verticalCenter
        width: row.rateColumnWidth - 20
        text: row.rateText
        textFormat: Text.PlainText
        color: Theme.text
        horizontalAlignment: Text.AlignRight
    }
    // The growth text sits at the trailing edge of its frame, which is centred under the growth
    // header.
    Text {
        id: growthFrame
        objectName: "growth"
        anchors.right: parent.right
        anchors.rightMargin: 4 + (row.growthColumnWidth - Theme.growthTextWidth) / 2
        anchors.verticalCenter: parent.verticalCenter
        width: Theme.growthTextWidth
        text: row.growthText
        textFormat: Text.PlainText
        color: Theme.text
        horizontalAlignment: Text.AlignRight
    }
}
