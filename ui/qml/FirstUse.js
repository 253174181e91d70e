// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

.pragma library

// Makes an object from a file of this folder when it is first needed (a dialog, a menu), so that
// the window's first frame does not wait for it. Says on the console why it could not be made;
// the caller then gets null.
function make(file, parent, properties) {
    const component = Qt.createComponent(file)
    const made = component.createObject(parent, properties ?? {})
    if (!made)
        console.error(component.errorString())
    return made
}
