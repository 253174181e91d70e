// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tessaly

// About Tessaly: the version, where the data comes from, the app's licence and the notices of
// the map layout and the libraries. Scrolls when the window is low; Tab goes through the
// sections and Close, the arrow keys and Page Up/Down scroll, Escape closes.
Dialog {
    id: root
    objectName: "aboutDialog"
    title: qsTr("About Tessaly")
    modal: true
    focus: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(640, (parent ? parent.width : 640) - 2 * Theme.margin)
    height: Math.min(620, (parent ? parent.height : 620) - 2 * Theme.margin)
    closePolicy: Popup.CloseOnEscape
    padding: Theme.margin
    topPadding: Theme.spacing
    // Screen readers meet the dialog by its title: the name goes on the popup item, the one they
    // are given, as Qt leaves it empty there.
    Component.onCompleted: contentItem.parent.Accessible.name = Qt.binding(() => root.title)

    AboutInfo {
        id: info
    }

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
            id: closeButton
            objectName: "aboutCloseButton"
            text: qsTr("Close")
            Accessible.name: qsTr("Close About Tessaly")
            Layout.bottomMargin: Theme.margin
            Layout.rightMargin: Theme.margin
            onClicked: root.close()
            Keys.onReturnPressed: root.close()
            Keys.onEnterPressed: root.close()
        }
    }
    onOpened: {
        flick.contentY = 0
        versionBlock.forceActiveFocus()
    }

    // A block of text that takes the focus with Tab and is read whole: its heading as the name,
    // its text as the description. The flickable scrolls it into view.
    component Section: Item {
        id: section
        property string heading
        property string body
        property Flickable view
        implicitHeight: column.implicitHeight
        activeFocusOnTab: true
        Layout.fillWidth: true
        Accessible.role: Accessible.StaticText
        Accessible.name: section.heading
        Accessible.description: section.body
        Accessible.focusable: true
        onActiveFocusChanged: {
            if (!activeFocus || !view)
                return
            const top = section.y - Theme.spacing
            const bottom = section.y + section.height + Theme.spacing
            if (top < view.contentY)
                view.contentY = Math.max(0, top)
            else if (bottom > view.contentY + view.height)
                view.contentY = Math.min(view.contentHeight - view.height, bottom - view.height)
        }
        ColumnLayout {
            id: column
            width: parent.width
            spacing: 4
            Label {
                text: section.heading
                font.bold: true
                visible: text !== ""
                Layout.fillWidth: true
            }
            Label {
                text: section.body
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                Layout.fillWidth: true
            }
        }
        Rectangle {
            // The focus frame.
            anchors.fill: parent
            anchors.margins: -4
            color: "transparent"
            border.color: Theme.accent
            border.width: 2
            radius: 4
            visible: section.activeFocus
        }
    }

    Flickable {
        id: flick
        objectName: "aboutFlickable"
        anchors.fill: parent
        contentWidth: width
        contentHeight: content.implicitHeight + 8
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ThemedScrollBar {
            // Always shown while there is more below, so that it is plain there is.
            policy: flick.contentHeight > flick.height ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
            Accessible.name: qsTr("Scroll About Tessaly")
        }
        // The arrow keys and Page Up/Down scroll from whichever block has focus.
        Keys.onPressed: event => {
            const step = event.key === Qt.Key_Up ? -40 : event.key === Qt.Key_Down ? 40
                       : event.key === Qt.Key_PageUp ? -flick.height * 0.9
                       : event.key === Qt.Key_PageDown ? flick.height * 0.9 : 0
            if (step !== 0) {
                flick.contentY = Math.max(0, Math.min(Math.max(0, flick.contentHeight - flick.height), flick.contentY + step))
                event.accepted = true
            }
        }

        ColumnLayout {
            id: content
            x: 4
            y: 4
            width: flick.width - 8 - (flick.ScrollBar.vertical.visible ? flick.ScrollBar.vertical.width : 0)
            spacing: Theme.margin

            Section {
                id: versionBlock
                objectName: "aboutVersion"
                view: flick
                heading: qsTr("Version")
                body: info.versionText
            }
            Section {
                objectName: "aboutDataSources"
                view: flick
                heading: qsTr("Data sources")
                body: info.dataSources
            }
            Section {
                objectName: "aboutLicence"
                view: flick
                heading: qsTr("Licence")
                body: info.licence
            }
            Section {
                objectName: "aboutLayoutLicence"
                view: flick
                heading: qsTr("The map's hexagon layout")
                body: info.layoutLicence
            }
            Section {
                objectName: "aboutLibraries"
                view: flick
                heading: qsTr("Libraries")
                body: {
                    let lines = []
                    for (const library of info.libraries)
                        lines.push(qsTr("%1 %2: %3. %4").arg(library.name).arg(library.version)
                                   .arg(library.licence).arg(library.notice))
                    return lines.join("\n\n")
                }
            }
        }
    }
}
