pragma Singleton
import QtQuick

// Text styles, colours and spacings shared by every screen.
QtObject {
    readonly property font bodyFont: Qt.application.font
    readonly property real bodySize: Qt.application.font.pointSize > 0 ? Qt.application.font.pointSize : 11
    readonly property real headlineSize: bodySize
    readonly property real titleSize: Math.round(bodySize * 1.6)
    readonly property real title2Size: Math.round(bodySize * 1.35)
    readonly property real title3Size: Math.round(bodySize * 1.15)

    readonly property int margin: 12
    readonly property int spacing: 8

    readonly property color accent: "#1a66cc"
    readonly property color accentText: "#ffffff"
    readonly property color gray: "#c7c7cc"
    readonly property color separator: "#e0e0e4"
    readonly property color secondaryText: "#5f6368"
    readonly property color text: "#1c1c1e"
    readonly property color rowBackground: "#ffffff"
    readonly property color hover: "#f2f6fc"
    readonly property color selection: "#dbe7f8"
}
