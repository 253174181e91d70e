// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tessaly

// The column headings of the area list, over the rows' columns. A press on a sortable heading
// asks for the list sorted by its column; the sorted heading shows the direction.
RowLayout {
    id: root
    // The current order: an AreaListController column and whether it is reversed.
    property int sortColumn: AreaListController.RateColumn
    property bool sortReverse: false
    // The rate and growth columns, as wide as the rows' below.
    property int rateColumnWidth: Theme.rateColumnWidth
    property int growthColumnWidth: Theme.growthColumnWidth
    signal sortRequested(int column)

    spacing: Theme.spacing

    // Above the rows' check boxes, so the header sits over the names.
    Item {
        implicitWidth: 14
    }
    HeaderButton {
        objectName: "nameHeader"
        text: qsTr("Area")
        sorted: root.sortColumn === AreaListController.NameColumn
        // Names run A to Z unless reversed.
        ascending: !root.sortReverse
        orderText: root.sortReverse ? qsTr("Z to A") : qsTr("A to Z")
        tip: qsTr("Sort by area name")
        onClicked: root.sortRequested(AreaListController.NameColumn)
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
        // As high as the headings beside it and centred in that height, as their texts are:
        // wrapped to two lines, it would otherwise sit lower than they do.
        verticalAlignment: Text.AlignVCenter
        Layout.preferredHeight: Math.max(implicitHeight, rateHeader.implicitHeight, growthHeader.implicitHeight)
        Layout.preferredWidth: Theme.trendColumnWidth
        Accessible.role: Accessible.ColumnHeader
        // Qt Quick gives a control or label its own role again when a screen reader starts.
        Accessible.onRoleChanged: Accessible.role = Accessible.ColumnHeader
        Accessible.name: text
        ToolTip.text: qsTr("Cases per 100,000 in seven days, over the last eight weeks")
        ToolTip.visible: trendHover.hovered
        ToolTip.delay: 600
        HoverHandler {
            id: trendHover
        }
    }
    HeaderButton {
        id: rateHeader
        objectName: "rateHeader"
        text: qsTr("Last week cases / 100,000")
        sorted: root.sortColumn === AreaListController.RateColumn
        // Figures run highest first unless reversed.
        ascending: root.sortReverse
        orderText: root.sortReverse ? qsTr("lowest first") : qsTr("highest first")
        tip: qsTr("Sort by the cases per 100,000 people in the last seven days")
        Layout.preferredWidth: root.rateColumnWidth
        onClicked: root.sortRequested(AreaListController.RateColumn)
    }
    HeaderButton {
        id: growthHeader
        objectName: "growthHeader"
        text: qsTr("%age growth in last week")
        spokenText: qsTr("Percentage growth in last week")
        sorted: root.sortColumn === AreaListController.GrowthColumn
        ascending: root.sortReverse
        orderText: root.sortReverse ? qsTr("lowest first") : qsTr("highest first")
        tip: qsTr("Sort by the change in cases against the week before")
        Layout.preferredWidth: root.growthColumnWidth
        onClicked: root.sortRequested(AreaListController.GrowthColumn)
    }
}
