// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Tessaly

// A column header of the area list: a flat button whose text wraps within its width. A press
// sorts the list by its column.
Button {
    id: root
    flat: true
    padding: 2
    Accessible.role: Accessible.ColumnHeader
    Accessible.name: text
    contentItem: Label {
        text: root.text
        font.bold: true
        font.pointSize: Theme.headlineSize
        wrapMode: Text.WordWrap
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}
