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
    // A second, quieter text after the title, such as the area's code; empty for none.
    property string subtitle
    // The text of the button at the trailing edge; empty for none.
    property string actionText
    signal back()
    signal action()

    // Heard as the page's tools when the focus enters them, not as a nameless tool bar.
    Accessible.name: qsTr("%1 tools").arg(root.title)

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
        // The title in the middle, the subtitle after it in a lighter weight.
        Item {
            id: titleArea
            implicitHeight: titleLabel.implicitHeight
            Accessible.role: Accessible.Heading
            Accessible.name: root.subtitle === "" ? root.title : qsTr("%1, %2").arg(root.title).arg(root.subtitle)
            Layout.fillWidth: true

            Row {
                anchors.centerIn: parent
                spacing: Theme.spacing
                Label {
                    id: titleLabel
                    objectName: "pageTitle"
                    text: root.title
                    // Titles carry area names from the download: shown as written, never as markup.
                    textFormat: Text.PlainText
                    font.bold: true
                    font.pointSize: Theme.headlineSize
                    elide: Text.ElideRight
                    width: Math.min(implicitWidth, titleArea.width - (subtitleLabel.visible ? subtitleLabel.width + Theme.spacing : 0))
                    Accessible.ignored: true
                }
                Label {
                    id: subtitleLabel
                    objectName: "pageSubtitle"
                    visible: root.subtitle !== ""
                    text: root.subtitle
                    textFormat: Text.PlainText
                    font.pointSize: Theme.headlineSize
                    opacity: 0.75
                    anchors.baseline: titleLabel.baseline
                    Accessible.ignored: true
                }
            }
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
