// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls

// Explains an infinite growth ("∞%") in a tooltip over the text that shows one: the week before
// had no cases. Laid over the item that shows `shownText`; for other texts it does nothing.
Item {
    id: root
    property string shownText
    readonly property bool applies: shownText.indexOf("∞") >= 0
    readonly property string explanation:
        qsTr("∞%: the week before had no cases, so the rise cannot be written as a percentage")

    HoverHandler {
        id: hover
        enabled: root.applies
    }
    ToolTip.visible: root.applies && hover.hovered
    ToolTip.text: explanation
    ToolTip.delay: 500
}
