// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "batchwriter.h"

#include "connection.h"
#include "container.h"
#include "context.h"
#include "schema.h"

#include <sqlite3.h>

namespace tessaly::store {

// Inserts a stream of records through one prepared statement, as a unit. The constructor opens a
// savepoint inside an open transaction, or else takes the write turn and begins a transaction;
// add() binds and steps, and finish() makes the batch final.
std::string BatchInsertResult::description() const
{
    return "BatchInsertResult(entity: " + std::string(typeName(type)) + ", inserted: " + std::to_string(insertedCount) +
           ")";
}

BatchWriter::BatchWriter(Context &context, RecordType type) : m_context(context), m_type(type)
{
    if (context.m_container.isReadOnly())
        throw StoreError("The store is open read-only", "{path: " + context.m_container.path().string() + "}");
    // Prepared before anything is opened: if this throws, the destructor does not run and could
    // not roll back.
    m_statement = context.m_connection->prepare(schema::insertSql(type, true));
    if (context.m_transaction.isOpen()) {
        m_savepoint = context.m_transaction.beginSavepoint();
    } else {
        m_turn = context.m_container.takeWriteTurn();
        context.m_connection->exec("BEGIN IMMEDIATE");
    }
    m_open = true;
}

BatchWriter::~BatchWriter()
{
    if (m_open) {
        sqlite3_reset(m_statement);
        // The plain SQLite call ignores errors, where Connection::exec() would throw out of a
        // destructor.
        if (m_savepoint)
            m_context.m_transaction.rollbackToSavepoint(m_savepoint);
        else
            sqlite3_exec(m_context.m_connection->handle(), "ROLLBACK", nullptr, nullptr, nullptr);
    }
}

void BatchWriter::step(std::string_view typeName)
{
    const int rc = sqlite3_step(m_statement);
    // SQLite refuses new bindings on a stepped statement until it is reset.
    sqlite3_reset(m_statement);
    if (rc != SQLITE_DONE)
        m_context.m_connection->fail("batch-inserting " + std::string(typeName), rc);
    ++m_count;
}

BatchInsertResult BatchWriter::finish()
{
    if (m_savepoint)
        m_context.m_transaction.releaseSavepoint(m_savepoint);
    else
        m_context.m_connection->exec("COMMIT");
    m_turn.release();
    // Cleared only after success, so a failed commit is still rolled back by the destructor.
    m_open = false;
    m_context.changed(m_type);
    return {m_type, m_count};
}

} // namespace tessaly::store
