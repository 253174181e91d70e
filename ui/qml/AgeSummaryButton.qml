// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tessaly

// The age summary followed by a chevron that points up while the age panel is open.
Button {
    id: root
    property bool expanded: false

    flat: true
    // "Age bands: 10–14", then whether the panel is open.
    Accessible.name: qsTr("Age bands: %1").arg(text)
    // It opens and closes the age panel below it.
    Accessible.role: Accessible.ButtonDropDown
    Accessible.description: expanded ? qsTr("Expanded: the age band choices are shown below")
                                     : qsTr("Collapsed: press to choose the age bands")
    ToolTip.text: expanded ? qsTr("Hide the age bands") : qsTr("Choose the age bands the figures count")
    ToolTip.visible: hovered
    ToolTip.delay: 600
    // In a layout the button may shrink below its text (which then elides): a fixed-width item
    // wider than the window would widen every row of the screen beyond it.
    Layout.fillWidth: true
    Layout.minimumWidth: 0
    Layout.maximumWidth: implicitWidth
    Layout.leftMargin: Theme.margin
    Layout.rightMargin: Theme.margin
    contentItem: RowLayout {
        spacing: 6
        Label {
            text: root.text
            color: Theme.accentForeground
            font.pointSize: Theme.headlineSize
            elide: Text.ElideRight
            Layout.fillWidth: true
            Layout.maximumWidth: implicitWidth
            Layout.leftMargin: Theme.margin
            Layout.rightMargin: Theme.margin
        }
        Chevron {
            up: root.expanded
            Layout.preferredWidth: 16
            Layout.preferredHeight: 16
        }
    }
}
