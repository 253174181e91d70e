// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls

// A label that screen readers hear as a heading, with its text as the heading's name. Qt Quick
// gives a label its own role again when a screen reader starts (or as the label is made while one
// runs); the heading role is set back each time, and the app's accessibility layer reports it.
Label {
    Accessible.role: Accessible.Heading
    Accessible.onRoleChanged: Accessible.role = Accessible.Heading
}
