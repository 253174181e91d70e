// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Internal to the store: a fetch request compiled to one SELECT statement.

#include "query.h"
#include "schema.h"

#include <string>
#include <vector>

namespace tessaly::store {

// The SELECT for `query` over `table`, its values appended to `binds` in parameter order; with
// `countOnly`, a statement that counts the rows instead.
std::string selectSql(const schema::Table &table, const QueryParts &query, std::vector<std::string> &binds,
                      bool countOnly);

} // namespace tessaly::store
