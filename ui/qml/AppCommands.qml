// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

pragma Singleton
import QtQml

// The window-wide commands that controls deep in a screen ask for (the menu's Help and About);
// the window answers them.
QtObject {
    signal helpRequested
    signal aboutRequested
}
