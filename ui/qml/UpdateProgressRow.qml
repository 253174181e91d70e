// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tessaly

// The progress of the running case-data update, with the button that cancels it.
RowLayout {
    id: root
    property real numerator: 0
    property real denominator: 0
    signal cancelRequested

    spacing: Theme.spacing

    ProgressView {
        objectName: "progressView"
        Layout.fillWidth: true
        numerator: root.numerator
        denominator: root.denominator
    }
    Button {
        objectName: "cancelUpdateButton"
        text: qsTr("Cancel")
        Accessible.name: qsTr("Cancel the update")
        onClicked: root.cancelRequested()
    }
}
