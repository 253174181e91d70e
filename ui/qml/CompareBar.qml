// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tessaly

// The areas checked for comparison: how many, the note of a refused check, and the button that
// opens their comparison.
RowLayout {
    id: root
    property int checkedCount: 0
    // Why the last check was refused; empty after a check that was made.
    property string note: ""
    // How many areas can be checked at once.
    property int maxChecked: 0
    signal clearRequested
    signal compareRequested

    spacing: Theme.spacing

    Label {
        objectName: "checkNote"
        text: root.note !== "" ? root.note
              : root.checkedCount > 0
                ? qsTr("%n area(s) checked for comparison", "", root.checkedCount)
                : qsTr("Check up to %1 areas (Space or Ctrl+click) to compare them").arg(root.maxChecked)
        color: root.note !== "" ? Theme.error : Theme.text
        opacity: root.note !== "" || root.checkedCount > 0 ? 1 : 0.7
        elide: Text.ElideRight
        Accessible.role: root.note !== "" ? Accessible.AlertMessage : Accessible.StaticText
        Accessible.name: text
        Layout.fillWidth: true
    }
    Button {
        objectName: "clearChecksButton"
        text: qsTr("Clear")
        flat: true
        visible: root.checkedCount > 0
        Accessible.name: qsTr("Uncheck every area")
        onClicked: root.clearRequested()
    }
    Button {
        objectName: "compareButton"
        text: qsTr("Compare")
        highlighted: enabled
        enabled: root.checkedCount >= 2
        Accessible.name: qsTr("Compare the checked areas")
        onClicked: root.compareRequested()
    }
}
