// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "context.h"

#include "connection.h"
#include "container.h"
#include "querysql.h"
#include "schema.h"

#include <sqlite3.h>

#include <utility>

namespace tessaly::store {

// Implements a context's writes, counts, settings and read snapshots over its one SQLite
// connection. Pending records pass from save() through writeAll() to the store, either in a
// transaction of their own or in a savepoint of the one already open. Changes are announced once
// committed, which inside an open transaction means at commitTransaction(). A recursive mutex
// guards this state, so methods can call each other and observers can call back on the same
// thread.
std::string_view typeName(RecordType type)
{
    return schema::table(type).name;
}

namespace {

// Writes the records with one reused statement and opens no transaction itself. The caller must
// provide one, so that a failure at the third record also undoes the first two.
template <typename T> void writeAll(Connection &connection, const std::vector<T> &records, bool upsert)
{
    sqlite3_stmt *statement = connection.prepare(schema::insertSql(RecordTypeOf<T>::value, upsert));
    for (const T &record : records) {
        bindRecord(statement, record);
        const int rc = sqlite3_step(statement);
        sqlite3_reset(statement);
        if (rc != SQLITE_DONE)
            connection.fail("saving " + std::string(T::typeName), rc);
    }
}

} // namespace

// m_transaction is initialised from m_container and *m_connection, so both must stay declared
// before it in the class.
Context::Context(Container &container, std::unique_ptr<Connection> connection)
    : m_container(container), m_connection(std::move(connection))
{
}

// Defined here because the header only forward-declares Connection, and unique_ptr needs the full
// type to delete it.
Context::~Context() = default;

void Context::beginTransaction()
{
    std::lock_guard lock(m_mutex);
    m_transaction.begin();
}

void Context::commitTransaction()
{
    std::lock_guard lock(m_mutex);
    // commit() returns the types that changed, so observers hear of them only once it has
    // succeeded. They run with this context's mutex still held.
    for (RecordType type : m_transaction.commit())
        m_container.announceChange(type, this);
}

void Context::rollbackTransaction()
{
    std::lock_guard lock(m_mutex);
    m_transaction.rollback();
}

void Context::deleteAll(RecordType type)
{
    std::lock_guard lock(m_mutex);
    if (!m_transaction.isOpen())
        throw StoreError("Deleting records needs an open transaction", "{path: " + m_container.path().string() + "}");
    // The table name is the store's own constant, never a value from outside.
    m_connection->exec(("DELETE FROM " + std::string(schema::table(type).name)).c_str());
    changed(type);
}

bool Context::inTransaction() const
{
    std::lock_guard lock(m_mutex);
    return m_transaction.isOpen();
}

// The caller must already hold m_mutex; this method does not lock it.
void Context::changed(RecordType type)
{
    if (m_transaction.isOpen())
        m_transaction.markChanged(type);
    else
        m_container.announceChange(type, this);
}

void Context::setConflictRule(ConflictRule policy)
{
    std::lock_guard lock(m_mutex);
    m_conflictRule = policy;
}

ConflictRule Context::conflictRule() const
{
    std::lock_guard lock(m_mutex);
    return m_conflictRule;
}

void Context::setCacheSize(std::size_t kibibytes)
{
    std::lock_guard lock(m_mutex);
    // A negative cache_size is read as KiB and a positive one as pages: 65536 sends -65536, which
    // is 64 MiB.
    m_connection->exec(("PRAGMA cache_size = -" + std::to_string(kibibytes)).c_str());
}

void Context::setAutoCheckpoint(std::size_t pages)
{
    std::lock_guard lock(m_mutex);
    // 0 turns automatic checkpoints off for this connection.
    m_connection->exec(("PRAGMA wal_autocheckpoint = " + std::to_string(pages)).c_str());
}

void Context::setTemporaryFilesInMemory()
{
    std::lock_guard lock(m_mutex);
    m_connection->exec("PRAGMA temp_store = MEMORY");
}

bool Context::hasChanges() const
{
    std::lock_guard lock(m_mutex);
    return !m_pendingCases.empty() || !m_pendingDemographics.empty() || !m_pendingNames.empty();
}

void Context::save()
{
    std::lock_guard lock(m_mutex);
    // Checked before the read-only test, so saving an empty context on a read-only store succeeds.
    if (!hasChanges())
        return;
    if (m_container.isReadOnly())
        throw StoreError("The store is open read-only", "{path: " + m_container.path().string() + "}");
    const bool upsert = m_conflictRule == ConflictRule::Upsert;
    const auto writePending = [&] {
        writeAll(*m_connection, m_pendingCases, upsert);
        writeAll(*m_connection, m_pendingDemographics, upsert);
        writeAll(*m_connection, m_pendingNames, upsert);
    };
    // SQLite does not nest transactions, so inside an open one a savepoint keeps this save
    // all-or-nothing.
    if (m_transaction.isOpen()) {
        m_transaction.withinSavepoint(writePending);
    } else {
        // Held until the end of this block, so the turn is given back before observers are called.
        const WriteTurn turn = m_container.takeWriteTurn();
        m_connection->exec("BEGIN IMMEDIATE");
        try {
            writePending();
            m_connection->exec("COMMIT");
        } catch (...) {
            sqlite3_exec(m_connection->handle(), "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    }
    // Noted before the lists are emptied, and the lists are emptied before anyone is told, so an
    // observer that calls save() again does not write the records twice. A failed save never gets
    // here and keeps its records pending. After a save inside a transaction, a later rollback does
    // not bring them back.
    const bool cases = !m_pendingCases.empty();
    const bool demographics = !m_pendingDemographics.empty();
    const bool names = !m_pendingNames.empty();
    m_pendingCases.clear();
    m_pendingDemographics.clear();
    m_pendingNames.clear();
    if (cases)
        changed(RecordType::AreaAgeDateCases);
    if (demographics)
        changed(RecordType::AreaAgeDemographics);
    if (names)
        changed(RecordType::AreaCodeName);
}

std::size_t Context::count(RecordType type, const QueryParts &query)
{
    std::lock_guard lock(m_mutex);
    std::vector<std::string> binds;
    sqlite3_stmt *statement = m_connection->prepare(selectSql(schema::table(type), query, binds, true));
    // SQLite numbers parameters from 1, so binds[0] goes to parameter 1. The text is copied
    // because the cached statement outlives `binds`.
    for (size_t i = 0; i < binds.size(); ++i)
        sqlite3_bind_text(statement, int(i + 1), binds[i].data(), int(binds[i].size()), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(statement);
    if (rc != SQLITE_ROW) {
        sqlite3_reset(statement);
        m_connection->fail("counting " + std::string(typeName(type)), rc);
    }
    const auto n = std::size_t(sqlite3_column_int64(statement, 0));
    sqlite3_reset(statement);
    return n;
}

void Context::reset()
{
    std::lock_guard lock(m_mutex);
    m_pendingCases.clear();
    m_pendingDemographics.clear();
    m_pendingNames.clear();
}

// --- read transaction -----------------------------------------------------------------------

Context::ReadTransaction::ReadTransaction(Context &context) : m_context(context)
{
    std::lock_guard lock(context.m_mutex);
    // Autocommit is off while a transaction is open. m_open then stays false, and the destructor
    // leaves the outer transaction alone.
    if (!sqlite3_get_autocommit(context.m_connection->handle()))
        return;
    context.m_connection->exec("BEGIN");
    // A deferred transaction takes its snapshot at the first read; read now, so the snapshot is
    // the state at this point and not at some later fetch.
    context.m_connection->exec("SELECT count(*) FROM sqlite_schema");
    m_open = true;
}

Context::ReadTransaction::~ReadTransaction()
{
    if (!m_open)
        return;
    std::lock_guard lock(m_context.m_mutex);
    // Nothing was written, so ROLLBACK simply ends the snapshot. The direct call ignores errors,
    // as a destructor must not throw.
    sqlite3_exec(m_context.m_connection->handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

} // namespace tessaly::store
