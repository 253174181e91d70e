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
    header: PageHeader {
        title: root.title
        onBack: root.back()
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: Theme.margin
        spacing: Theme.spacing

        Label {
            objectName: "heading"
            text: root.heading
            font.pointSize: Theme.titleSize
            Accessible.role: Accessible.Heading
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
            visible: root.stats.showsDetails
            clip: true
            contentWidth: availableWidth
            ScrollBar.vertical.policy: ScrollBar.AlwaysOn
            // The view's own scroll bar, coloured as ThemedScrollBar colours the others.
            ScrollBar.vertical.palette.mid: Theme.scrollHandle
            ScrollBar.vertical.palette.dark: Theme.scrollHandlePressed
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.topMargin: Theme.margin

            ColumnLayout {
                width: details.availableWidth
                spacing: Theme.spacing

                Label {
                    text: qsTr("Bucket counts")
                    font.pointSize: Theme.titleSize
                    Accessible.role: Accessible.Heading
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
                Label {
                    text: qsTr("Quintiles")
                    font.pointSize: Theme.titleSize
                    Accessible.role: Accessible.Heading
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
