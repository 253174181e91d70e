// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QKeySequence>
#include <QObject>
#include <QtQml/qqml.h>

namespace tessaly::ui {

// The platform's standard shortcuts the screens use, for a Shortcut's `sequence` (which reads an
// int as a QKeySequence::StandardKey). QtQuick's own StandardKey is hidden from the QML tools of
// Qt 6.4, so these names let qmllint check the files that use them.
namespace StandardShortcuts {
Q_NAMESPACE
QML_ELEMENT

enum Key {
    Find = QKeySequence::Find,
    Back = QKeySequence::Back,
    Copy = QKeySequence::Copy,
};
Q_ENUM_NS(Key)

} // namespace StandardShortcuts

} // namespace tessaly::ui
