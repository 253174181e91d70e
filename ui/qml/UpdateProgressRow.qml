// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tessaly

// The progress of the running case-data update in what is known of it (pages, rows, the dates
// reached), with the button that cancels it. The bar shows the share done while that is known
// (`fraction` from 0 to 1) and runs to and fro while it is not (`fraction` below 0).
RowLayout {
    id: root
    property real fraction: -1
    property string text: ""
    signal cancelRequested

    spacing: Theme.spacing

    ProgressView {
        objectName: "progressView"
        Layout.fillWidth: true
        numerator: Math.max(0, root.fraction)
        denominator: 1
        indeterminate: root.fraction < 0
        text: root.text
    }
    Button {
        objectName: "cancelUpdateButton"
        text: qsTr("Cancel")
        Accessible.name: qsTr("Cancel the update")
        onClicked: root.cancelRequested()
    }
}
