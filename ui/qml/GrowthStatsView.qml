// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tessaly

// All statistics of the week-on-week growth over the listed areas.
Page {
    id: root
    // Names the selected age bands and whether the areas are all areas or a search result.
    property string heading
    property statsTexts stats

    // The page asks to go back: its back button was pressed.
    signal back()

    title: qsTr("Change since previous week")
    // Heard as the part of the window it is, not as a tab (Qt Quick's role for a page); Qt Quick
    // gives a page its own role again when a screen reader starts.
    Accessible.role: Accessible.Pane
    Accessible.onRoleChanged: Accessible.role = Accessible.Pane
    header: PageHeader {
        title: root.title
        onBack: root.back()
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: Theme.margin
        spacing: Theme.spacing

        HeadingLabel {
            objectName: "heading"
            text: root.heading
            font.pointSize: Theme.titleSize
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            Layout.fillWidth: true
        }
        Item {
            Layout.preferredHeight: Theme.spacing
        }
        StatSummaryView {
            objectName: "summary"
            stats: root.stats
            Layout.fillWidth: true
        }
        ScrollView {
            id: details
            objectName: "details"
            // Scrolls by keyboard once it has the focus: Up and Down by a line, Page Up and Page
            // Down by a page, Home and End to either end.
            function scrollBy(step: real) {
                const flick = details.contentItem as Flickable
                flick.contentY = Math.max(0, Math.min(flick.contentHeight - flick.height, flick.contentY + step))
            }
            visible: root.stats.showsDetails
            clip: true
            activeFocusOnTab: true
            Accessible.role: Accessible.Pane
            Accessible.name: qsTr("Bucket counts and quintiles")
            Accessible.description: qsTr("The arrow keys and Page Up and Page Down scroll")
            Keys.onUpPressed: scrollBy(-40)
            Keys.onDownPressed: scrollBy(40)
            Keys.onPressed: event => {
                if (event.key === Qt.Key_PageUp)
                    scrollBy(-details.height * 0.9)
                else if (event.key === Qt.Key_PageDown)
                    scrollBy(details.height * 0.9)
                else if (event.key === Qt.Key_Home)
                    scrollBy(-1e9)
                else if (event.key === Qt.Key_End)
                    scrollBy(1e9)
                else
                    return
                event.accepted = true
            }
            contentWidth: availableWidth
            // Placed where the style places the view's own one.
            ScrollBar.vertical: ThemedScrollBar {
                parent: details
                x: details.mirrored ? 0 : details.width - width
                y: details.topPadding
                height: details.availableHeight
                policy: ScrollBar.AlwaysOn
                Accessible.name: qsTr("Scroll the bucket counts and quintiles")
            }
            // The content is as wide as the view: no horizontal scroll bar, seen or read.
            ScrollBar.horizontal.policy: ScrollBar.AlwaysOff
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.topMargin: Theme.margin

            // Shows where the keyboard focus is.
            background: Rectangle {
                color: "transparent"
                border.width: 2
                border.color: Theme.accentForeground
                radius: 2
                visible: details.activeFocus
            }

            ColumnLayout {
                width: details.availableWidth
                spacing: Theme.spacing

                HeadingLabel {
                    text: qsTr("Bucket counts")
                    font.pointSize: Theme.titleSize
                    Layout.alignment: Qt.AlignHCenter
                }
                GrowthHistogram {
                    objectName: "growthHistogram"
                    stats: root.stats
                    Layout.fillWidth: true
                    Layout.maximumWidth: 720
                    Layout.alignment: Qt.AlignHCenter
                    Layout.leftMargin: Theme.margin
                    Layout.rightMargin: Theme.margin
                }
                RowLayout {
                    Layout.fillWidth: true
                    BucketsView {
                        objectName: "buckets"
                        stats: root.stats
                    }
                    Item { Layout.fillWidth: true }
                }
                Item {
                    Layout.preferredHeight: Theme.margin
                }
                HeadingLabel {
                    text: qsTr("Quintiles")
                    font.pointSize: Theme.titleSize
                    Layout.alignment: Qt.AlignHCenter
                }
                QuintilesView {
                    objectName: "quintiles"
                    stats: root.stats
                    Layout.alignment: Qt.AlignHCenter
                }
            }
        }
        Item {
            visible: !root.stats.showsDetails
            Layout.fillHeight: true
        }
    }
}
