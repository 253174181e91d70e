// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

pragma Singleton
pragma ComponentBehavior: Bound
import QtQuick

// Text styles, colours, sizes and durations shared by every screen. The colours come from the
// system palette, so the screens follow the desktop's colour scheme, dark ones included.
QtObject {
    readonly property font bodyFont: Application.font
    readonly property real bodySize: Application.font.pointSize > 0 ? Application.font.pointSize : 11
    readonly property real headlineSize: bodySize
    // Page and section headings.
    readonly property real titleSize: Math.round(bodySize * 1.6)
    // Figures under a caption: the statistics summary, the area totals and the quintile rows.
    readonly property real figureSize: Math.round(bodySize * 1.35)
    // Headings within a page or dialog.
    readonly property real subheadingSize: Math.round(bodySize * 1.15)
    // The histogram rows, which are many and so a little smaller than the other figures.
    readonly property real histogramSize: subheadingSize

    readonly property int margin: 12
    readonly property int spacing: 8

    // The area list's columns: the rate trend, the rate and growth headers (their rows sit under
    // them), and the frame whose trailing edge the growth text keeps to.
    readonly property int trendColumnWidth: 84
    readonly property int rateColumnWidth: 90
    readonly property int growthColumnWidth: 80
    readonly property int growthTextWidth: 58
    // Rows take this long to move to their new places after a header press: long enough for the
    // eye to see them move, short enough that the list is never half sorted for long.
    readonly property int sortAnimationDuration: 250
    // A move still running this long after the press is cut short: the rows jump to their places.
    readonly property int sortAnimationLimit: 300
    // The widest the area list's header and rows grow: beyond it a name and its figures drift
    // too far apart to read as one line.
    readonly property int listMaximumWidth: 760
    // The ring around the control with the keyboard focus.
    readonly property color focusRing: accentForeground
    readonly property int focusRingWidth: 2

    readonly property SystemPalette palette: SystemPalette {
        colorGroup: SystemPalette.Active
    }
    readonly property bool dark: palette.window.hslLightness < 0.5

    // Fills in the desktop's accent (highlight) colour, with the text the desktop pairs with it.
    readonly property color accent: palette.highlight
    readonly property color accentText: palette.highlightedText
    // Text and lines in the accent colour on the window: the accent moved away from the window's
    // lightness, so it stays readable on light and dark backgrounds alike.
    readonly property color accentForeground: dark ? Qt.lighter(accent, 1.35) : Qt.darker(accent, 1.35)
    // Failures: a red that reads on the window in either scheme.
    readonly property color error: dark ? "#f2766b" : "#b3261e"
    readonly property color gray: dark ? "#5a5a5f" : "#c7c7cc"
    readonly property color separator: dark ? "#3a3a3c" : "#e0e0e4"
    // Scroll bar handles: the palette's own in a light scheme, lighter greys in a dark one.
    readonly property color scrollHandle: dark ? "#80868c" : palette.mid
    readonly property color scrollHandlePressed: dark ? "#a4aab0" : palette.dark
    readonly property color text: palette.text
    readonly property color rowBackground: palette.base
    readonly property color hover: Qt.rgba(accent.r, accent.g, accent.b, 0.08)
    readonly property color selection: Qt.rgba(accent.r, accent.g, accent.b, 0.22)
}
