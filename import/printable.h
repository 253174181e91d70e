// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tessaly::importer {

// `text` (UTF-8) made safe to show on one line of a label or a log: control characters (C0, DEL,
// C1, and the Unicode line and paragraph separators) are written as escapes such as \r, \n or
// \x01, and a text longer than `maxChars` characters keeps its first `maxChars` followed by "…".
// Reads no further than it writes, so a text of megabytes costs no more than a short one.
std::string printableExcerpt(std::string_view text, std::size_t maxChars);

} // namespace tessaly::importer
