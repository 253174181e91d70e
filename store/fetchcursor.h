// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Internal to the store: steps through the rows of one fetch.

#include "query.h"
#include "recordio.h"

struct sqlite3_stmt;

namespace tessaly::store {

class Connection;

// The rows `query` selects from `type`'s table, read one at a time. The statement belongs to
// the connection's cache; the cursor resets it when it ends.
class FetchCursor {
public:
    FetchCursor(Connection &connection, RecordType type, const QueryParts &query);
    ~FetchCursor();
    FetchCursor(const FetchCursor &) = delete;
    FetchCursor &operator=(const FetchCursor &) = delete;

    // Steps to the next row; false after the last. Throws StoreError when the read fails.
    bool next();
    template <Record T> void read(T &record) const { readRecord(m_statement, record); }

private:
    Connection &m_connection;
    sqlite3_stmt *m_statement = nullptr;
};

} // namespace tessaly::store
