// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

namespace tessaly::ui {

// Makes screen readers hear a disabled control as disabled. Qt Quick 6.4 reports every control as
// enabled, sensitive and focusable however it is greyed out; after this call each control
// (buttons, menu entries, check boxes, sliders, text fields) reports the disabled state and no
// focusability while it is disabled, and tells screen readers when it is enabled or disabled. A
// control with a boolean property "expanded" (a button that opens a panel) is heard as expanded
// or collapsed, and as it changes. And a role given to a control or label in QML is the one
// heard: Qt Quick 6.4 answers with the type's own role once a screen reader runs.
// Call once, before the first window is shown; later calls do nothing.
void installControlAccessibility();

} // namespace tessaly::ui
