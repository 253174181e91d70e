// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tessaly

// The bar of a pushed page: a back button and the page title, inline.
ToolBar {
    id: root
    property string title
    // The text of the button at the trailing edge; empty for none.
    property string actionText
    signal back()
    signal action()

    RowLayout {
        anchors.fill: parent
        spacing: Theme.spacing

        ToolButton {
            id: backButton
            objectName: "backButton"
            text: qsTr("Back")
            icon.source: "icons/chevron-left.svg"
            icon.color: Theme.accentForeground
            display: AbstractButton.TextBesideIcon
            onClicked: root.back()
        }
        Label {
            text: root.title
            // Titles carry area names from the download: shown as written, never as markup.
            textFormat: Text.PlainText
            font.bold: true
            font.pointSize: Theme.headlineSize
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignHCenter
            Accessible.role: Accessible.Heading
            Layout.fillWidth: true
        }
        // The page's own action; without one, an empty space as wide as the back button, so the
        // title sits in the middle.
        ToolButton {
            objectName: "pageAction"
            text: root.actionText
            enabled: root.actionText !== ""
            opacity: enabled ? 1 : 0
            Accessible.ignored: !enabled
            Layout.preferredWidth: Math.max(backButton.implicitWidth, enabled ? implicitWidth : 0)
            onClicked: root.action()
        }
    }
}
