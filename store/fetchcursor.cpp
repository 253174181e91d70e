// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "fetchcursor.h"

#include "connection.h"
#include "querysql.h"

#include <sqlite3.h>

namespace tessaly::store {

// Runs one select on a statement from the connection's cache: construction prepares it and binds
// the query's values, next() steps to the row that read() then takes, and destruction leaves the
// statement ready for reuse.
FetchCursor::FetchCursor(Connection &connection, RecordType type, const QueryParts &query) : m_connection(connection)
{
    std::vector<std::string> binds;
    m_statement = connection.prepare(selectSql(schema::table(type), query, binds, false));
    // SQLite must copy the texts, since `binds` ends with this constructor and the stepping comes
    // later. Parameters count from 1, so binds[0] goes to ?1.
    for (size_t i = 0; i < binds.size(); ++i)
        sqlite3_bind_text(m_statement, int(i + 1), binds[i].data(), int(binds[i].size()), SQLITE_TRANSIENT);
}

FetchCursor::~FetchCursor()
{
    sqlite3_reset(m_statement);
    sqlite3_clear_bindings(m_statement);
}

bool FetchCursor::next()
{
    const int rc = sqlite3_step(m_statement);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    m_connection.fail("fetching", rc);
}

} // namespace tessaly::store
