// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tessaly

// What the last update left to say (it failed and why, it was cancelled, or more data is
// waiting), with its action and, after a failure, its technical detail on request.
Rectangle {
    id: root
    property string message: ""
    property string actionText: ""
    property bool failed: false
    property string error: ""
    property bool actionVisible: true
    property bool actionEnabled: true
    readonly property color tone: failed ? Theme.error : Theme.accent
    signal actionTriggered

    // Closes the technical detail, as a new message does.
    function collapseDetails() {
        detailsButton.checked = false
    }

    objectName: "updateMessage"
    // Announced when it appears, as a status message is: its text is set before it shows, so it
    // is never read out empty.
    visible: false
    Accessible.role: Accessible.AlertMessage
    function showMessage() {
        root.Accessible.name = root.message
        root.visible = root.message !== ""
    }
    onMessageChanged: showMessage()
    Component.onCompleted: showMessage()
    color: Qt.rgba(tone.r, tone.g, tone.b, 0.1)
    border.width: 1
    border.color: tone
    radius: 6
    implicitHeight: messageColumn.implicitHeight + 2 * Theme.spacing

    ColumnLayout {
        id: messageColumn
        anchors.fill: parent
        anchors.margins: Theme.spacing
        spacing: Theme.spacing

        RowLayout {
            spacing: Theme.spacing
            Layout.fillWidth: true

            Label {
                objectName: "updateMessageText"
                text: root.message
                // It may quote the settings or the service: shown as written, never as markup.
                textFormat: Text.PlainText
                color: Theme.text
                Accessible.ignored: true
                wrapMode: Text.Wrap
                Layout.fillWidth: true
                // The technical detail of a failure on hover; the Details button shows it too.
                ToolTip.text: root.error
                ToolTip.visible: messageHover.hovered && root.error !== ""
                ToolTip.delay: 500

                HoverHandler {
                    id: messageHover
                }
            }
            Button {
                id: detailsButton
                objectName: "updateDetailsButton"
                text: qsTr("Details")
                flat: true
                checkable: true
                visible: root.error !== ""
                Accessible.name: checked ? qsTr("Hide the details of the failure")
                                         : qsTr("Show the details of the failure")
            }
            Button {
                objectName: "updateMessageButton"
                text: root.actionText
                visible: root.actionVisible && root.actionText !== ""
                enabled: root.actionEnabled
                onClicked: root.actionTriggered()
            }
        }
        Label {
            objectName: "updateErrorText"
            visible: detailsButton.checked && root.error !== ""
            text: root.error
            textFormat: Text.PlainText
            color: Theme.text
            opacity: 0.8
            wrapMode: Text.WrapAtWordBoundaryOrAnywhere
            Layout.fillWidth: true
        }
    }
}
