// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Internal to the store: long value lists travel to SQLite as one JSON array parameter.

#include <string>
#include <vector>

namespace tessaly::store {

// `values` as a JSON array of strings: quotes, backslashes and control characters escaped, other
// bytes (UTF-8 included) kept as they are.
std::string jsonArray(const std::vector<std::string> &values);

} // namespace tessaly::store
