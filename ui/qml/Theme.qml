pragma Singleton
import QtQuick

// Text styles, colours and spacings shared by every screen. The row colours follow the system
// palette, so the list stays readable under a dark desktop theme.
QtObject {
    readonly property font bodyFont: Qt.application.font
    readonly property real bodySize: Qt.application.font.pointSize > 0 ? Qt.application.font.pointSize : 11
    readonly property real headlineSize: bodySize
    readonly property real titleSize: Math.round(bodySize * 1.6)
    readonly property real title2Size: Math.round(bodySize * 1.35)
    readonly property real title3Size: Math.round(bodySize * 1.15)

    readonly property int margin: 12
    readonly property int spacing: 8

    readonly property SystemPalette palette: SystemPalette {
        colorGroup: SystemPalette.Active
    }
    readonly property bool dark: palette.base.hslLightness < 0.5

    readonly property color accent: dark ? "#4c93f0" : "#1a66cc"
    readonly property color accentText: "#ffffff"
    readonly property color gray: dark ? "#5a5a5f" : "#c7c7cc"
    readonly property color separator: dark ? "#3a3a3c" : "#e0e0e4"
    readonly property color text: palette.text
    readonly property color rowBackground: palette.base
    readonly property color hover: Qt.rgba(accent.r, accent.g, accent.b, 0.08)
    readonly property color selection: Qt.rgba(accent.r, accent.g, accent.b, 0.22)
}
