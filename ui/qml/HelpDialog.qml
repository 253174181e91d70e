// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tessaly

// A short help: what the app shows and its keyboard shortcuts. The list of shortcuts takes the
// focus and its rows are read one by one ("F5 or Ctrl+R: update the case data"); Escape closes.
Dialog {
    id: root
    objectName: "helpDialog"
    title: qsTr("Help")
    modal: true
    focus: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(600, (parent ? parent.width : 600) - 2 * Theme.margin)
    height: Math.min(640, (parent ? parent.height : 640) - 2 * Theme.margin)
    closePolicy: Popup.CloseOnEscape
    padding: Theme.margin
    topPadding: Theme.spacing
    // Screen readers meet the dialog by its title: the name goes on the popup item, the one they
    // are given, as Qt leaves it empty there.
    Component.onCompleted: contentItem.parent.Accessible.name = Qt.binding(() => root.title)

    // Key, what it does.
    readonly property var shortcuts: [
        [qsTr("F1"), qsTr("Show this help")],
        [qsTr("F5 or Ctrl+R"), qsTr("Update the case data")],
        [qsTr("Ctrl+Q"), qsTr("Quit")],
        [qsTr("Ctrl+F"), qsTr("Search the areas by name or code")],
        [qsTr("Down, Up"), qsTr("From the search field into the list, and through the list")],
        [qsTr("Enter"), qsTr("Open the chosen area's details")],
        [qsTr("Space"), qsTr("Check the chosen area for the comparison")],
        [qsTr("Ctrl+M"), qsTr("Show the map")],
        [qsTr("Arrow keys on the map"), qsTr("Move to the neighbouring area")],
        [qsTr("Left, Right on the week slider"), qsTr("The week before, the week after")],
        [qsTr("Home, End on the week slider"), qsTr("The first week, the newest week")],
        [qsTr("Ctrl+E"), qsTr("Export the list as CSV")],
        [qsTr("Ctrl+C"), qsTr("Copy the chosen row")],
        [qsTr("Ctrl+O"), qsTr("Import case data from a file")],
        [qsTr("Ctrl+,"), qsTr("Preferences")],
        [qsTr("Escape or Alt+Left"), qsTr("Back to the page below; cancel a running update or import")]
    ]

    header: Label {
        text: root.title
        font.bold: true
        font.pointSize: Theme.subheadingSize
        padding: Theme.margin
        bottomPadding: 0
        Accessible.role: Accessible.TitleBar
    }
    footer: RowLayout {
        spacing: Theme.spacing
        Item {
            Layout.fillWidth: true
        }
        Button {
            objectName: "helpCloseButton"
            text: qsTr("Close")
            Accessible.name: qsTr("Close the help")
            Layout.bottomMargin: Theme.margin
            Layout.rightMargin: Theme.margin
            onClicked: root.close()
            Keys.onReturnPressed: root.close()
            Keys.onEnterPressed: root.close()
        }
    }
    onOpened: {
        shortcutList.currentIndex = 0
        shortcutList.forceActiveFocus()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: Theme.spacing

        Label {
            objectName: "helpIntro"
            text: qsTr("Tessaly lists England's areas with their weekly case rate per 100,000 and its growth "
                       + "for the age bands you choose. Open an area for its daily figures, check up to five "
                       + "for a comparison, and follow the weeks on the map.")
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        Label {
            text: qsTr("Keyboard shortcuts")
            font.bold: true
            Layout.fillWidth: true
        }
        ListView {
            id: shortcutList
            objectName: "shortcutList"
            model: root.shortcuts
            clip: true
            focus: true
            activeFocusOnTab: true
            keyNavigationEnabled: true
            highlightMoveDuration: 0
            boundsBehavior: Flickable.StopAtBounds
            Layout.fillWidth: true
            Layout.fillHeight: true
            Accessible.role: Accessible.List
            Accessible.name: qsTr("Keyboard shortcuts")
            ScrollBar.vertical: ThemedScrollBar {
                Accessible.name: qsTr("Scroll the shortcuts")
            }
            delegate: Rectangle {
                id: row
                required property var modelData
                required property int index
                width: ListView.view.width
                implicitHeight: rowLayout.implicitHeight + 8
                color: ListView.isCurrentItem && shortcutList.activeFocus ? Theme.selection : "transparent"
                Accessible.role: Accessible.ListItem
                Accessible.name: qsTr("%1: %2").arg(row.modelData[0]).arg(row.modelData[1])
                Accessible.selected: ListView.isCurrentItem
                RowLayout {
                    id: rowLayout
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width
                    spacing: Theme.margin
                    Label {
                        text: row.modelData[0]
                        font.bold: true
                        Layout.preferredWidth: 200
                        Layout.leftMargin: 4
                        wrapMode: Text.Wrap
                    }
                    Label {
                        text: row.modelData[1]
                        wrapMode: Text.Wrap
                        Layout.fillWidth: true
                    }
                }
            }
        }
    }
}
