// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls

// A scroll bar whose handle reads on the window in either colour scheme. The style draws the
// handle in the palette's mid colour (dark while pressed), which a dark scheme makes darker still
// than its window.
ScrollBar {
    palette.mid: Theme.scrollHandle
    palette.dark: Theme.scrollHandlePressed
}
