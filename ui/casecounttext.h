// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

namespace tessaly::ui {

// A case count as the pages show it: the digits grouped as the user's locale groups them
// ("12,345" in English), a leading minus when negative. Copied and exported figures stay plain.
QString caseCountText(long long value);

} // namespace tessaly::ui
