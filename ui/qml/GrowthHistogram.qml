// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

pragma ComponentBehavior: Bound
import QtQuick
import Tessaly

// The histogram of the growth values: one bar per bucket along a growth axis that runs from the
// lowest to the highest growth, each bar with its count above it and its caption below, and the
// five quintile ranges marked as bands on the same axis underneath.
Item {
    id: root
    required property statsTexts stats
    readonly property int slotCount: stats.buckets.length
    readonly property real slotWidth: slotCount > 0 ? width / slotCount : 0
    readonly property int barAreaHeight: 150
    // The width of a quintile band whose range is narrower than this on the axis.
    readonly property int narrowBand: 8

    implicitHeight: column.implicitHeight
    implicitWidth: 480

    Accessible.role: Accessible.Chart
    Accessible.name: qsTr("Histogram of growth with quintiles")

    FontMetrics {
        id: metrics
        font: Theme.bodyFont
    }

    Column {
        id: column
        width: root.width
        spacing: 4

        // Bars, each with its count above.
        Item {
            objectName: "histogramBars"
            width: root.width
            height: root.barAreaHeight + metrics.height

            Repeater {
                model: root.stats.buckets
                delegate: Item {
                    id: slot
                    required property var modelData
                    required property int index
                    x: index * root.slotWidth
                    width: root.slotWidth
                    height: parent.height

                    Rectangle {
                        objectName: "bar"
                        anchors.bottom: parent.bottom
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: Math.max(2, slot.width - 8)
                        height: Math.max(slot.modelData.count > 0 ? 2 : 0, slot.modelData.share * root.barAreaHeight)
                        color: Theme.accent
                        opacity: 0.75
                        Accessible.role: Accessible.StaticText
                        Accessible.name: qsTr("%1: %2").arg(slot.modelData.caption).arg(slot.modelData.count)
                    }
                    Text {
                        objectName: "barCount"
                        anchors.horizontalCenter: parent.horizontalCenter
                        y: parent.height - Math.max(slot.modelData.count > 0 ? 2 : 0, slot.modelData.share * root.barAreaHeight) - height - 2
                        text: slot.modelData.count
                        font.bold: true
                        color: Theme.text
                    }
                }
            }
        }

        // The axis line.
        Rectangle {
            width: root.width
            height: 1
            color: Theme.text
            opacity: 0.5
        }

        // Each bar's caption under it, on up to two lines.
        Item {
            width: root.width
            height: metrics.height * 2 + 2

            Repeater {
                model: root.stats.buckets
                delegate: Text {
                    required property var modelData
                    required property int index
                    objectName: "barCaption"
                    x: index * root.slotWidth + 2
                    width: root.slotWidth - 4
                    text: modelData.caption
                    font.pointSize: metrics.font.pointSize * 0.85
                    color: Theme.text
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
            }
        }

        // The quintiles as bands on the same axis.
        Item {
            objectName: "quintileBands"
            width: root.width
            height: metrics.height + 8

            Repeater {
                model: root.stats.quintiles
                delegate: Rectangle {
                    id: band
                    required property var modelData
                    required property int index
                    // A fifth of areas that all share one growth has no width on the axis: it is
                    // drawn as a narrow band centred on its value and above its neighbours, so
                    // that it is still seen.
                    readonly property real naturalWidth: (modelData.end - modelData.start) * root.width
                    readonly property bool narrow: naturalWidth < root.narrowBand
                    objectName: "quintileBand"
                    x: narrow ? Math.max(0, Math.min(root.width - root.narrowBand,
                                                     modelData.start * root.width + (naturalWidth - root.narrowBand) / 2))
                              : modelData.start * root.width
                    z: narrow ? 1 : 0
                    width: narrow ? root.narrowBand : naturalWidth
                    height: parent.height
                    color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.12 + 0.12 * index)
                    border.width: 1
                    border.color: Theme.accent
                    Accessible.role: Accessible.StaticText
                    Accessible.name: qsTr("%1 quintile: %2").arg(modelData.ordinal).arg(modelData.range)

                    Text {
                        anchors.centerIn: parent
                        visible: implicitWidth + 4 <= band.width
                        text: band.modelData.ordinal
                        color: Theme.text
                    }
                }
            }
        }
        Text {
            width: root.width
            text: qsTr("Quintiles of growth on the same axis")
            font.pointSize: metrics.font.pointSize * 0.85
            color: Theme.text
            opacity: 0.75
            horizontalAlignment: Text.AlignHCenter
        }
    }
}
