// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Tessaly

// A grid of toggles, one per age band, as many columns of 74 to 120 pixels as the width allows.
Item {
    id: root
    // The AgeOptions to show and edit.
    required property AgeOptions ageOptions

    readonly property int minimumColumnWidth: 74
    readonly property int maximumColumnWidth: 120
    readonly property int spacing: Theme.spacing
    readonly property int columns: Math.max(1, Math.floor((width + spacing) / (minimumColumnWidth + spacing)))
    readonly property real columnWidth: Math.max(minimumColumnWidth,
                                                 Math.min(maximumColumnWidth, (width - (columns - 1) * spacing) / columns))

    implicitWidth: 4 * (maximumColumnWidth + spacing)
    implicitHeight: grid.implicitHeight

    Grid {
        id: grid
        objectName: "ageGrid"
        anchors.horizontalCenter: parent.horizontalCenter
        columns: root.columns
        spacing: root.spacing

        Repeater {
            model: root.ageOptions
            delegate: Button {
                id: toggle
                required property int index
                required property string age
                required property bool isEnabled
                required property string label

                objectName: "age_" + age
                width: root.columnWidth
                // "0–4" to "90+"; the objectName keeps the stored code.
                text: label
                checkable: true
                checked: isEnabled
                Accessible.name: label
                // A press flips `checked`; the options take the new flag, and every view of them
                // follows, this one included.
                onToggled: root.ageOptions.setEnabled(index, checked)
                ToolTip.text: checked ? qsTr("Ages %1 are counted; press to leave them out").arg(label)
                                      : qsTr("Ages %1 are left out; press to count them").arg(label)
                ToolTip.visible: hovered
                ToolTip.delay: 600

                contentItem: Label {
                    text: toggle.text
                    font.bold: toggle.checked
                    color: toggle.checked ? Theme.accentText : Theme.accentForeground
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                background: Rectangle {
                    implicitHeight: 30
                    radius: 6
                    color: toggle.checked ? (toggle.down ? Qt.darker(Theme.accent, 1.2) : Theme.accent)
                                          : (toggle.down ? Theme.separator : "transparent")
                    border.width: toggle.visualFocus ? 2 : 1
                    border.color: toggle.visualFocus ? Qt.darker(Theme.accent, 1.4) : Theme.accent
                }
            }
        }
    }
}
