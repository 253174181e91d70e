// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tessaly

// The column headings of the area list, over the rows' columns. A press on a sortable heading
// asks for the list sorted by its column.
RowLayout {
    id: root
    signal sortRequested(int column)

    spacing: Theme.spacing

    // Above the rows' check boxes, so the header sits over the names.
    Item {
        implicitWidth: 14
    }
    HeaderButton {
        objectName: "nameHeader"
        text: qsTr("Area")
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
        Layout.preferredWidth: Theme.trendColumnWidth
        Accessible.role: Accessible.ColumnHeader
        Accessible.name: text
    }
    HeaderButton {
        objectName: "rateHeader"
        text: qsTr("Last week cases / 100,000")
        Layout.preferredWidth: Theme.rateColumnWidth
        onClicked: root.sortRequested(AreaListController.RateColumn)
    }
    HeaderButton {
        objectName: "growthHeader"
        text: qsTr("%age growth in last week")
        Layout.preferredWidth: Theme.growthColumnWidth
        onClicked: root.sortRequested(AreaListController.GrowthColumn)
    }
}
