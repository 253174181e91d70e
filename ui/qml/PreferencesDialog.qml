// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tessaly

// The case service address (checked as it is typed, with a test that asks the service for a page)
// and the population in use. OK saves the address; Enter is OK, Escape is Cancel.
Dialog {
    id: root
    readonly property alias controller: controller

    objectName: "preferencesDialog"
    title: qsTr("Preferences")
    modal: true
    focus: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(620, (parent ? parent.width : 620) - 2 * Theme.margin)
    // Within the window, scrolling when it is too low for everything.
    height: Math.min(implicitHeight, (parent ? parent.height : implicitHeight) - 2 * Theme.margin)
    closePolicy: Popup.CloseOnEscape
    padding: Theme.margin
    topPadding: Theme.spacing
    // Screen readers meet the dialog by its title: the name goes on the popup item, the one they
    // are given, as Qt leaves it empty there.
    Component.onCompleted: contentItem.parent.Accessible.name = Qt.binding(() => root.title)

    header: Label {
        text: root.title
        font.bold: true
        font.pointSize: Theme.subheadingSize
        padding: Theme.margin
        bottomPadding: 0
        Accessible.role: Accessible.TitleBar
    }

    PreferencesController {
        id: controller
    }

    // The OK button, which is off while the address cannot be used.
    function okButton() {
        return okButton
    }
    footer: RowLayout {
        spacing: Theme.spacing

        Item {
            Layout.fillWidth: true
        }
        Button {
            id: okButton
            objectName: "preferencesOkButton"
            text: qsTr("OK")
            Accessible.name: text
            enabled: controller.endpointValid
            Layout.bottomMargin: Theme.margin
            onClicked: root.accept()
        }
        Button {
            objectName: "preferencesCancelButton"
            text: qsTr("Cancel")
            Accessible.name: text
            Layout.bottomMargin: Theme.margin
            Layout.rightMargin: Theme.margin
            onClicked: root.reject()
        }
    }

    onAboutToShow: controller.load()
    onOpened: {
        addressField.forceActiveFocus()
        addressField.selectAll()
    }
    onAccepted: controller.save()

    ScrollView {
        id: scroll
        anchors.fill: parent
        contentWidth: availableWidth
        clip: true
        // Placed where the style places the view's own one.
        ScrollBar.vertical: ThemedScrollBar {
            parent: scroll
            x: scroll.mirrored ? 0 : scroll.width - width
            y: scroll.topPadding
            height: scroll.availableHeight
            Accessible.name: qsTr("Scroll the preferences")
        }
        // The content is as wide as the view: no horizontal scroll bar, seen or read.
        ScrollBar.horizontal.policy: ScrollBar.AlwaysOff

        ColumnLayout {
            width: scroll.availableWidth
            spacing: Theme.spacing

            HeadingLabel {
                text: qsTr("Case service address")
                font.bold: true
                Layout.fillWidth: true
            }
            Label {
                text: qsTr("Where updates download case data from. The public service was retired at the end of "
                           + "2023; leave the field empty for its address.")
                wrapMode: Text.Wrap
                opacity: 0.8
                Layout.fillWidth: true
            }
            RowLayout {
                spacing: Theme.spacing
                Layout.fillWidth: true

                TextField {
                    id: addressField
                    objectName: "addressField"
                    text: controller.endpoint
                    placeholderText: controller.defaultEndpoint
                    inputMethodHints: Qt.ImhUrlCharactersOnly | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
                    selectByMouse: true
                    Accessible.name: qsTr("Case service address")
                    Accessible.description: controller.endpointProblem
                    Layout.fillWidth: true
                    onTextEdited: controller.endpoint = text
                    onAccepted: {
                        if (controller.endpointValid)
                            root.accept()
                    }
                }
                Button {
                    objectName: "resetAddressButton"
                    text: qsTr("Reset to default")
                    Accessible.name: text
                    enabled: controller.endpoint !== ""
                    onClicked: {
                        controller.endpoint = ""
                        addressField.forceActiveFocus()
                    }
                }
            }
            Label {
                objectName: "addressProblem"
                visible: text !== ""
                text: controller.endpointProblem
                textFormat: Text.PlainText
                color: Theme.error
                wrapMode: Text.Wrap
                Accessible.role: Accessible.AlertMessage
                // Qt Quick gives a control or label its own role again when a screen reader starts.
                Accessible.onRoleChanged: Accessible.role = Accessible.AlertMessage
                Accessible.name: text
                Layout.fillWidth: true
            }
            RowLayout {
                spacing: Theme.spacing
                Layout.fillWidth: true

                // Stays enabled while a test runs, so that the keyboard focus stays on it; a press
                // then does nothing.
                Button {
                    objectName: "testButton"
                    text: qsTr("Test")
                    enabled: controller.endpointValid
                    Accessible.name: qsTr("Ask the service for one page")
                    Accessible.description: controller.testing ? qsTr("Asking the service for one page…")
                                                               : controller.testResult
                    onClicked: {
                        if (!controller.testing)
                            controller.test()
                    }
                }
                BusyIndicator {
                    running: controller.testing
                    visible: running
                    implicitWidth: 24
                    implicitHeight: 24
                    Accessible.name: qsTr("Testing")
                }
                Label {
                    objectName: "testProgress"
                    visible: controller.testing
                    text: qsTr("Asking the service for one page…")
                    color: Theme.text
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
                // An alert that shows with its text already set, so that it is read out whole.
                AlertText {
                    objectName: "testResult"
                    visible: !controller.testing && text !== ""
                    text: controller.testResult
                    color: controller.testFailed ? Theme.error : Theme.text
                    Layout.fillWidth: true
                }
            }

            Rectangle {
                color: Theme.separator
                implicitHeight: 1
                Layout.fillWidth: true
                Layout.topMargin: Theme.spacing
                Layout.bottomMargin: Theme.spacing
            }

            HeadingLabel {
                text: qsTr("Population")
                font.bold: true
                Layout.fillWidth: true
            }
            Label {
                objectName: "populationInUse"
                text: controller.populationInUse
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
            Label {
                text: qsTr("Load another population file, or go back to the bundled one, from the menu of the list.")
                wrapMode: Text.Wrap
                opacity: 0.8
                Layout.fillWidth: true
            }
        }
    }
}
