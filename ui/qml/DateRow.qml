// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tessaly

// One row of the date table: four equal columns, the rate at the right of its column.
Item {
    id: root
    property string dateCell
    property string dayCell
    property string weekCell
    property string rateCell
    property bool headline: false

    implicitHeight: cells.implicitHeight + 8

    RowLayout {
        id: cells
        anchors.fill: parent
        anchors.leftMargin: Theme.margin
        anchors.rightMargin: Theme.margin
        spacing: Theme.spacing

        Label {
            objectName: "date"
            text: root.dateCell
            font.bold: root.headline
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            Layout.fillWidth: true
            Layout.minimumWidth: 10
            Layout.preferredWidth: 1
        }
        Label {
            objectName: "day"
            text: root.dayCell
            font.bold: root.headline
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            Layout.fillWidth: true
            Layout.minimumWidth: 10
            Layout.preferredWidth: 1
        }
        Label {
            objectName: "week"
            text: root.weekCell
            font.bold: root.headline
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            Layout.fillWidth: true
            Layout.minimumWidth: 10
            Layout.preferredWidth: 1
        }
        Label {
            objectName: "rate"
            text: root.rateCell
            font.bold: root.headline
            horizontalAlignment: root.headline ? Text.AlignHCenter : Text.AlignRight
            rightPadding: root.headline ? 0 : 8
            elide: Text.ElideRight
            Layout.fillWidth: true
            Layout.minimumWidth: 10
            Layout.preferredWidth: 1
        }
    }
}
