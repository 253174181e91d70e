// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tessaly

// The areas checked for comparison as removable chips (those the search hides as well), the note
// of a refused check, and the buttons that clear them and open their comparison.
RowLayout {
    id: root
    // The checked areas' codes and names, in the order they were checked.
    // Lists of strings (QStringList from the controller).
    property var codes: []
    property var names: []
    readonly property int checkedCount: codes.length
    // Why the last check was refused; empty after a check that was made.
    property string note: ""
    // How many areas can be checked at once.
    property int maxChecked: 0
    signal clearRequested
    signal compareRequested
    signal uncheckRequested(string code)

    spacing: Theme.spacing

    Label {
        objectName: "checkNote"
        visible: root.checkedCount === 0 && root.note === ""
        text: qsTr("Check up to %1 areas (Space or Ctrl+click) to compare them").arg(root.maxChecked)
        color: Theme.text
        opacity: 0.7
        elide: Text.ElideRight
        Accessible.name: text
        Layout.fillWidth: true
    }
    Flow {
        objectName: "checkedChips"
        visible: root.checkedCount > 0 && root.note === ""
        spacing: 4
        Layout.fillWidth: true
        Accessible.role: Accessible.List
        Accessible.name: root.checkedCount === 1 ? qsTr("1 area checked for comparison")
                                                 : qsTr("%1 areas checked for comparison").arg(root.checkedCount)

        Repeater {
            model: root.codes
            delegate: Button {
                id: chip
                required property int index
                required property string modelData
                readonly property string areaName: root.names[index] ?? modelData
                objectName: "checkedChip"
                text: areaName + "  \u2715"
                flat: true
                padding: 4
                topInset: 0
                bottomInset: 0
                implicitHeight: 26
                font.pointSize: Theme.bodySize * 0.95
                Accessible.name: qsTr("Uncheck %1").arg(chip.areaName)
                ToolTip.text: qsTr("Remove %1 (%2) from the comparison").arg(chip.areaName).arg(chip.modelData)
                ToolTip.visible: hovered
                ToolTip.delay: 600
                background: Rectangle {
                    radius: 13
                    color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, chip.hovered ? 0.3 : 0.16)
                    border.width: chip.activeFocus ? Theme.focusRingWidth : 1
                    border.color: chip.activeFocus ? Theme.focusRing : Theme.accent
                }
                onClicked: root.uncheckRequested(chip.modelData)
            }
        }
    }
    Label {
        objectName: "checkNote"
        visible: root.note !== ""
        text: root.note
        color: Theme.error
        elide: Text.ElideRight
        Accessible.role: Accessible.AlertMessage
        // Qt Quick gives a control or label its own role again when a screen reader starts.
        Accessible.onRoleChanged: Accessible.role = Accessible.AlertMessage
        Accessible.name: text
        Layout.fillWidth: true
    }
    Button {
        objectName: "clearChecksButton"
        text: qsTr("Clear")
        flat: true
        visible: root.checkedCount > 0
        Accessible.name: qsTr("Uncheck every area")
        ToolTip.text: Accessible.name
        ToolTip.visible: hovered
        ToolTip.delay: 600
        onClicked: root.clearRequested()
    }
    Button {
        objectName: "compareButton"
        text: qsTr("Compare")
        highlighted: enabled
        enabled: root.checkedCount >= 2
        // Out of the Tab order while it cannot be used; screen readers hear it greyed out.
        focusPolicy: enabled ? Qt.StrongFocus : Qt.NoFocus
        Accessible.name: qsTr("Compare the checked areas")
        Accessible.description: enabled ? "" : qsTr("Check at least two areas to compare them")
        ToolTip.text: enabled ? qsTr("Compare the checked areas (%1)").arg(root.checkedCount)
                              : qsTr("Check at least two areas to compare them")
        ToolTip.visible: hovered
        ToolTip.delay: 600
        onClicked: root.compareRequested()
    }
}
