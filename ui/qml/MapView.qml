// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tessaly

// England's areas as hexagons coloured by the weekly rate (or growth) of the chosen age bands,
// with a stepped legend that marks England's figure, and a slider through every week of the
// history. A click chooses a hexagon, Enter or a double click opens its area, Space checks it for
// the comparison; the list's search and checked areas are marked on the map.
Item {
    id: root
    objectName: "mapView"
    readonly property alias controller: controller
    readonly property alias map: hexMap
    // The list screen whose search, checked areas and chosen row the map follows.
    property AreaListController listController: null
    // The area of the chosen hexagon; the list's chosen row sets it and follows it.
    property alias selectedAreaCode: hexMap.selectedAreaCode
    // A hexagon was opened: the code of its area.
    signal openRequested(string areaCode)

    implicitWidth: 480
    implicitHeight: 560

    MapController {
        id: controller
        list: root.listController
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: Theme.margin
        spacing: Theme.spacing

        RowLayout {
            spacing: Theme.spacing
            Layout.fillWidth: true

            Label {
                objectName: "englandText"
                text: controller.englandText
                font.bold: true
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
            Button {
                objectName: "mapExportButton"
                text: qsTr("Export CSV…")
                Accessible.name: qsTr("Export the chosen week as CSV")
                enabled: controller.weekIndex >= 0
                onClicked: exportDialog.open(controller.suggestedExportFile())
            }
            Switch {
                objectName: "growthSwitch"
                text: qsTr("Colour by growth")
                checked: controller.colourByGrowth
                onToggled: controller.colourByGrowth = checked
            }
        }

        HexMap {
            id: hexMap
            objectName: "hexMap"
            controller: controller
            outlineColor: Theme.palette.window
            noDataColor: Theme.gray
            focusColor: Theme.text
            checkedColor: Theme.accentForeground
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumHeight: 120
            onActivated: code => root.openRequested(code)
            onCheckToggleRequested: code => {
                if (root.listController)
                    root.listController.checked.toggle(code)
            }

            // Each hexagon is an item of this list for assistive technology, named as the tool
            // tip describes it (HexMapAccessible).
            Accessible.role: Accessible.List
            Accessible.name: qsTr("Map of areas")
            // Recoloured with the week, so the readout follows the slider too.
            property int revision: 0
            Connections {
                target: controller
                function onColoursChanged() {
                    hexMap.revision++
                }
            }

            ToolTip {
                readonly property int shown: hexMap.hoveredIndex >= 0 ? hexMap.hoveredIndex
                                             : (hexMap.activeFocus ? hexMap.currentIndex : -1)
                // A popup outlives its page: hidden with the map, so that it does not stay over
                // the details page opened from it.
                visible: shown >= 0 && hexMap.visible
                text: shown >= 0 ? (hexMap.revision, controller.hexToolTip(shown)) : ""
                x: shown >= 0 ? hexMap.hexCentre(shown).x - width / 2 : 0
                y: shown >= 0 ? hexMap.hexCentre(shown).y - height - 12 : 0
                delay: 0
            }
        }

        // The legend: one swatch per step, England's place marked under it, and "No data".
        ColumnLayout {
            spacing: 2
            Layout.fillWidth: true

            Row {
                id: legendRow
                objectName: "legend"
                Layout.fillWidth: true
                readonly property real stepWidth: (width - noData.width - Theme.spacing) / Math.max(1, controller.legend.length)
                spacing: 0
                Repeater {
                    model: controller.legend
                    delegate: Column {
                        id: step
                        required property var modelData
                        width: legendRow.stepWidth
                        Rectangle {
                            width: parent.width
                            height: 12
                            color: step.modelData.colour
                        }
                        Label {
                            width: parent.width
                            text: step.modelData.label
                            font.pointSize: Theme.bodySize * 0.8
                            horizontalAlignment: Text.AlignHCenter
                            elide: Text.ElideRight
                        }
                    }
                }
                Item {
                    width: Theme.spacing
                    height: 1
                }
                Column {
                    id: noData
                    width: 64
                    // As the map draws "no data": a pale fill struck through.
                    Rectangle {
                        width: parent.width
                        height: 12
                        color: Qt.rgba(Theme.gray.r, Theme.gray.g, Theme.gray.b, 0.35)
                        clip: true
                        Rectangle {
                            anchors.centerIn: parent
                            width: parent.width * 1.1
                            height: 2
                            rotation: -10
                            color: Theme.gray
                        }
                    }
                    Label {
                        width: parent.width
                        text: qsTr("No data")
                        font.pointSize: Theme.bodySize * 0.8
                        horizontalAlignment: Text.AlignHCenter
                    }
                }
            }
            // England's mark on the scale.
            Item {
                Layout.fillWidth: true
                implicitHeight: englandMark.height
                visible: controller.englandPosition >= 0
                Label {
                    id: englandMark
                    objectName: "englandMark"
                    text: qsTr("▲ England")
                    font.pointSize: Theme.bodySize * 0.8
                    x: Math.max(0, Math.min(parent.width - width,
                                            controller.englandPosition * (legendRow.width - noData.width - Theme.spacing) - 5))
                }
            }
        }

        Label {
            objectName: "notOnMap"
            text: controller.notOnMapText
            visible: text !== ""
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            Layout.fillWidth: true
        }

        WeekSlider {
            controller: controller
            Layout.fillWidth: true
        }
    }

    CsvExportDialog {
        id: exportDialog
        title: qsTr("Export the week's figures as CSV")
        onFileChosen: file => {
            const error = controller.exportCsv(file)
            if (error !== "")
                exportDialog.showError(error)
        }
    }

    BusyIndicator {
        anchors.centerIn: parent
        running: controller.loading && controller.weekEndings.length === 0
        visible: running
    }
}
