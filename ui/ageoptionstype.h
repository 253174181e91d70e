// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ages/ageoptions.h"

#include <QtQml/qqml.h>

namespace tessaly::ui {

// Makes AgeOptions a QML type, so the screens can declare properties of it and call its methods
// with their types known to the QML tools.
struct AgeOptionsForeign {
    Q_GADGET
    QML_FOREIGN(tessaly::ages::AgeOptions)
    QML_NAMED_ELEMENT(AgeOptions)
    QML_UNCREATABLE("The age options belong to the list screen")
};

} // namespace tessaly::ui
