// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tessaly

// The map's week: a slider over every week of the history and the chosen week's dates. Left and
// Right step a week, Home and End jump to the oldest and the newest; Play moves on a week every
// half second and stops at the newest.
RowLayout {
    id: root
    required property MapController controller
    // How long Play shows each week, in milliseconds.
    property int playInterval: 500
    readonly property bool playing: playTimer.running
    objectName: "weekSliderRow"
    spacing: Theme.spacing

    Button {
        id: playButton
        objectName: "playButton"
        text: playTimer.running ? qsTr("Pause") : qsTr("Play")
        enabled: root.controller.weekEndings.length > 1
        Accessible.name: playTimer.running ? qsTr("Pause the weeks") : qsTr("Play the weeks")
        Accessible.description: qsTr("Moves on a week every half second up to the newest")
        onClicked: {
            if (playTimer.running) {
                playTimer.stop()
            } else {
                // From the newest week, play from the start.
                if (root.controller.weekIndex >= root.controller.weekEndings.length - 1)
                    root.controller.weekIndex = 0
                playTimer.start()
            }
        }
    }
    // A page over the map stops the play.
    onVisibleChanged: {
        if (!visible)
            playTimer.stop()
    }
    Timer {
        id: playTimer
        interval: root.playInterval
        repeat: true
        onTriggered: {
            root.controller.stepWeek(1)
            if (root.controller.weekIndex >= root.controller.weekEndings.length - 1)
                stop()
        }
    }
    Slider {
        id: slider
        objectName: "weekSlider"
        from: 0
        to: Math.max(0, root.controller.weekEndings.length - 1)
        stepSize: 1
        snapMode: Slider.SnapAlways
        value: root.controller.weekIndex
        enabled: root.controller.weekEndings.length > 1
        onMoved: root.controller.weekIndex = Math.round(value)
        Keys.onPressed: event => {
            if (event.key === Qt.Key_Home) {
                root.controller.weekIndex = 0
                event.accepted = true
            } else if (event.key === Qt.Key_End) {
                root.controller.weekIndex = root.controller.weekEndings.length - 1
                event.accepted = true
            }
        }
        // Read as the week's dates rather than its place on the slider.
        Accessible.name: root.controller.weekText !== "" ? qsTr("Week %1").arg(root.controller.weekText) : qsTr("Week")
        Accessible.description: qsTr("Week %1 of %2; Left and Right step a week, Home and End go to the first and the newest")
                                .arg(root.controller.weekIndex + 1).arg(root.controller.weekEndings.length)
        Layout.fillWidth: true
    }
    Label {
        objectName: "weekText"
        text: root.controller.weekText
        Layout.minimumWidth: implicitWidth
    }
}
