// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Tessaly

// The age choice of a screen: the summary of the chosen bands as a button that opens and closes
// the panel of toggles below it. Placed in a ColumnLayout, it fills the layout's width.
ColumnLayout {
    id: root
    // The list screen's AgeOptions, shared by every screen.
    required property AgeOptions ageOptions
    // Whether the panel of toggles is open.
    property bool expanded: false

    spacing: Theme.spacing
    Layout.fillWidth: true
    // The button's own limit would otherwise cap the column's width, and the button would sit at
    // the leading edge instead of the centre.
    Layout.maximumWidth: Infinity

    AgeSummaryButton {
        objectName: "ageSummaryButton"
        text: root.ageOptions.summary
        expanded: root.expanded
        onClicked: root.expanded = !root.expanded
        Layout.alignment: Qt.AlignHCenter
    }

    // Built the first time it is opened: nineteen toggles cost a noticeable part of a frame.
    Loader {
        active: root.expanded
        visible: active
        Layout.fillWidth: true
        Layout.leftMargin: Theme.margin
        Layout.rightMargin: Theme.margin
        // By URL with initial properties: a bound inline component cannot be created by a Loader
        // in Qt 6.4.
        Component.onCompleted: setSource("AgeOptionsView.qml", {
            objectName: "ageOptionsView",
            ageOptions: root.ageOptions
        })
    }
}
