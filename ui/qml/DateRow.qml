// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tessaly

// One row of the date table: four equal columns, the date at the leading edge of its column and
// the figures at the trailing edge of theirs, the headings aligned as their columns. Screen
// readers read the table through its AccessibleTable, so the texts here are not read again.
Item {
    id: root
    property string dateCell
    property string dayCell
    property string weekCell
    property string rateCell
    property bool headline: false
    // The table's current row, marked while the table has the keyboard focus.
    property bool current: false
    property bool focused: false

    implicitHeight: cells.implicitHeight + 8

    Rectangle {
        anchors.fill: parent
        visible: root.current
        color: root.focused ? Theme.selection : "transparent"
        border.width: root.focused ? 2 : 1
        border.color: root.focused ? Theme.accentForeground : Theme.gray
        radius: 2
    }

    RowLayout {
        id: cells
        anchors.fill: parent
        anchors.leftMargin: Theme.margin
        anchors.rightMargin: Theme.margin + 8
        spacing: Theme.spacing

        Label {
            objectName: "date"
            // The column of the table this cell stands in.
            property int tableColumn: 0
            text: root.dateCell
            font.bold: root.headline
            horizontalAlignment: Text.AlignLeft
            elide: Text.ElideRight
            Accessible.ignored: true
            Layout.fillWidth: true
            Layout.minimumWidth: 10
            Layout.preferredWidth: 1
        }
        Label {
            objectName: "day"
            // The column of the table this cell stands in.
            property int tableColumn: 1
            text: root.dayCell
            font.bold: root.headline
            horizontalAlignment: Text.AlignRight
            elide: Text.ElideRight
            Accessible.ignored: true
            Layout.fillWidth: true
            Layout.minimumWidth: 10
            Layout.preferredWidth: 1
        }
        Label {
            objectName: "week"
            // The column of the table this cell stands in.
            property int tableColumn: 2
            text: root.weekCell
            font.bold: root.headline
            horizontalAlignment: Text.AlignRight
            elide: Text.ElideRight
            Accessible.ignored: true
            Layout.fillWidth: true
            Layout.minimumWidth: 10
            Layout.preferredWidth: 1
        }
        Label {
            objectName: "rate"
            // The column of the table this cell stands in.
            property int tableColumn: 3
            text: root.rateCell
            font.bold: root.headline
            horizontalAlignment: Text.AlignRight
            elide: Text.ElideRight
            Accessible.ignored: true
            Layout.fillWidth: true
            Layout.minimumWidth: 10
            Layout.preferredWidth: 1
        }
    }
}
