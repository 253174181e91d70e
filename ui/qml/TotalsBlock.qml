// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Tessaly

// A heading over two figures: the cases and their share of the population.
ColumnLayout {
    id: root
    property string heading
    property string cases
    property string share
    property string casesName
    property string shareName

    spacing: 4

    HeadingLabel {
        text: root.heading
        font.bold: true
        font.pointSize: Theme.headlineSize
        Layout.alignment: Qt.AlignHCenter
    }
    RowLayout {
        spacing: Theme.spacing
        Layout.fillWidth: true

        CaptionedValue {
            objectName: root.casesName
            label: qsTr("Cases")
            value: root.cases
            Layout.fillWidth: true
            Layout.preferredWidth: 1
        }
        CaptionedValue {
            objectName: root.shareName
            label: qsTr("%age of pop")
            spokenLabel: qsTr("Percentage of population")
            value: root.share
            Layout.fillWidth: true
            Layout.preferredWidth: 1
        }
    }
}
