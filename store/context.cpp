// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "context.h"

#include "connection.h"
#include "container.h"
#include "schema.h"

#include <sqlite3.h>

#include <utility>

namespace tessaly::store {

std::string_view entityName(Entity entity)
{
    return schema::table(entity).name;
}

std::string BatchInsertResult::description() const
{
    return "BatchInsertResult(entity: " + std::string(entityName(entity)) +
           ", inserted: " + std::to_string(insertedCount) + ")";
}

namespace {

// Longer lists travel as one JSON array parameter instead of one parameter per value.
constexpr size_t kMaxInlineListValues = 200;

std::string jsonArray(const std::vector<std::string> &values)
{
    std::string out = "[";
    for (size_t i = 0; i < values.size(); ++i) {
        if (i)
            out += ',';
        out += '"';
        for (unsigned char c : values[i]) {
            switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20) {
                    static const char hex[] = "0123456789abcdef";
                    out += "\\u00";
                    out += hex[c >> 4];
                    out += hex[c & 0xf];
                } else {
                    out += char(c);
                }
            }
        }
        out += '"';
    }
    out += ']';
    return out;
}

void checkTextAttribute(const schema::Table &table, const std::string &attribute)
{
    if (!schema::hasTextColumn(table, attribute))
        throw StoreError("Unknown text attribute \"" + attribute + "\" of " + std::string(table.name),
                         "{entity: " + std::string(table.name) + "}");
}

void compilePredicate(const schema::Table &table, const Predicate::Node &node, std::string &sql,
                      std::vector<std::string> &binds)
{
    using Kind = Predicate::Node::Kind;
    // A compact date compares with the stored form of the text, and is matched as text.
    const bool date = !table.dateColumn.empty() && node.attribute == table.dateColumn;
    const char *value = date ? "tessaly_date_key(?)" : "?";
    switch (node.kind) {
    case Kind::Contains:
        checkTextAttribute(table, node.attribute);
        sql += "tessaly_contains_ci(" + (date ? "tessaly_date_text(" + node.attribute + ")" : node.attribute) + ", ?)";
        binds.push_back(node.values.front());
        break;
    case Kind::Equals:
        checkTextAttribute(table, node.attribute);
        sql += node.attribute + " = " + value;
        binds.push_back(node.values.front());
        break;
    case Kind::In:
        checkTextAttribute(table, node.attribute);
        if (node.values.empty()) {
            sql += "0";
        } else if (node.values.size() <= kMaxInlineListValues) {
            sql += node.attribute + " IN (";
            for (size_t i = 0; i < node.values.size(); ++i) {
                sql += i ? ", " : "";
                sql += value;
                binds.push_back(node.values[i]);
            }
            sql += ")";
        } else {
            sql += node.attribute + (date ? " IN (SELECT tessaly_date_key(value) FROM json_each(?))"
                                          : " IN (SELECT value FROM json_each(?))");
            binds.push_back(jsonArray(node.values));
        }
        break;
    case Kind::And:
        sql += "(";
        compilePredicate(table, *node.lhs, sql, binds);
        sql += ") AND (";
        compilePredicate(table, *node.rhs, sql, binds);
        sql += ")";
        break;
    }
}

std::string selectSql(const schema::Table &table, const FetchRequest &request, std::vector<std::string> &binds,
                      bool countOnly)
{
    std::string columns;
    for (size_t i = 0; i < table.columns.size(); ++i) {
        if (i)
            columns += ", ";
        columns += table.columns[i];
    }
    std::string sql = "SELECT " + columns + " FROM " + std::string(table.name);
    if (request.predicate) {
        sql += " WHERE ";
        compilePredicate(table, request.predicate->node(), sql, binds);
    }
    if (!request.sortDescriptors.empty()) {
        sql += " ORDER BY ";
        for (size_t i = 0; i < request.sortDescriptors.size(); ++i) {
            const auto &sort = request.sortDescriptors[i];
            if (!schema::hasColumn(table, sort.attribute))
                throw StoreError("Unknown sort attribute \"" + sort.attribute + "\" of " + std::string(table.name),
                                 "{entity: " + std::string(table.name) + "}");
            if (i)
                sql += ", ";
            sql += sort.attribute + (sort.ascending ? " ASC" : " DESC");
        }
    }
    if (request.fetchLimit > 0)
        sql += " LIMIT " + std::to_string(request.fetchLimit);
    if (countOnly)
        sql = "SELECT count(*) FROM (" + sql + ")";
    return sql;
}

std::string columnText(sqlite3_stmt *statement, int column)
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, column));
    return text ? std::string(text, size_t(sqlite3_column_bytes(statement, column))) : std::string();
}

void bindText(sqlite3_stmt *statement, int index, std::string_view text)
{
    sqlite3_bind_text(statement, index, text.data(), int(text.size()), SQLITE_STATIC);
}

void bindDate(sqlite3_stmt *statement, int index, std::string_view date)
{
    long long key = 0;
    if (schema::dateKey(date, key))
        sqlite3_bind_int64(statement, index, key);
    else
        bindText(statement, index, date);
}

void bindRecord(sqlite3_stmt *s, const AreaAgeDateCases &r)
{
    bindText(s, 1, r.age);
    bindText(s, 2, r.areaCode);
    sqlite3_bind_int(s, 3, r.cases);
    bindDate(s, 4, r.date);
}

void bindRecord(sqlite3_stmt *s, const AreaAgeDateCasesRef &r)
{
    bindText(s, 1, r.age);
    bindText(s, 2, r.areaCode);
    sqlite3_bind_int(s, 3, r.cases);
    bindDate(s, 4, r.date);
}

void bindRecord(sqlite3_stmt *s, const AreaAgeDemographics &r)
{
    bindText(s, 1, r.age);
    bindText(s, 2, r.areaCode);
    sqlite3_bind_int(s, 3, r.population);
}

void bindRecord(sqlite3_stmt *s, const AreaCodeName &r)
{
    bindText(s, 1, r.areaCode);
    bindText(s, 2, r.areaName);
}

template <typename T> void writeAll(Connection &connection, const std::vector<T> &records, bool upsert)
{
    sqlite3_stmt *statement = connection.prepare(schema::insertSql(EntityOf<T>::value, upsert));
    for (const T &record : records) {
        bindRecord(statement, record);
        const int rc = sqlite3_step(statement);
        sqlite3_reset(statement);
        if (rc != SQLITE_DONE)
            connection.fail("saving " + std::string(T::entityName), rc);
    }
}

} // namespace

Context::Context(Container &container, std::unique_ptr<Connection> connection)
    : m_container(container), m_connection(std::move(connection))
{
}

Context::~Context()
{
    if (m_inTransaction)
        sqlite3_exec(m_connection->handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void Context::beginTransaction()
{
    std::lock_guard lock(m_mutex);
    if (m_inTransaction)
        throw StoreError("A transaction is already open on this context",
                         "{path: " + m_container.path().string() + "}");
    if (m_container.isReadOnly())
        throw StoreError("The store is open read-only", "{path: " + m_container.path().string() + "}");
    WriteTurn turn = m_container.takeWriteTurn();
    m_connection->exec("BEGIN IMMEDIATE");
    m_transactionTurn = std::move(turn);
    m_inTransaction = true;
}

void Context::commitTransaction()
{
    std::lock_guard lock(m_mutex);
    if (!m_inTransaction)
        throw StoreError("No transaction is open on this context", "{path: " + m_container.path().string() + "}");
    m_connection->exec("COMMIT");
    m_transactionTurn.release();
    m_inTransaction = false;
    m_savepointLevel = 0;
    for (Entity entity : {Entity::AreaAgeDateCases, Entity::AreaAgeDemographics, Entity::AreaCodeName}) {
        if (std::exchange(m_changedInTransaction[int(entity)], false))
            m_container.announceChange(entity, this);
    }
}

void Context::rollbackTransaction()
{
    std::lock_guard lock(m_mutex);
    if (!m_inTransaction)
        return;
    const WriteTurn turn = std::move(m_transactionTurn);
    m_inTransaction = false;
    m_savepointLevel = 0;
    for (bool &changed : m_changedInTransaction)
        changed = false;
    m_connection->exec("ROLLBACK");
}

void Context::deleteAll(Entity entity)
{
    std::lock_guard lock(m_mutex);
    if (!m_inTransaction)
        throw StoreError("Deleting records needs an open transaction", "{path: " + m_container.path().string() + "}");
    // The table name is the store's own constant, never a value from outside.
    m_connection->exec(("DELETE FROM " + std::string(schema::table(entity).name)).c_str());
    changed(entity);
}

bool Context::inTransaction() const
{
    std::lock_guard lock(m_mutex);
    return m_inTransaction;
}

int Context::beginSavepoint()
{
    if (!m_inTransaction)
        throw StoreError("A savepoint needs an open transaction", "{path: " + m_container.path().string() + "}");
    const int level = ++m_savepointLevel;
    m_connection->exec(("SAVEPOINT s" + std::to_string(level)).c_str());
    return level;
}

void Context::releaseSavepoint(int level)
{
    m_connection->exec(("RELEASE s" + std::to_string(level)).c_str());
    m_savepointLevel = level - 1;
}

void Context::rollbackToSavepoint(int level)
{
    // Undoes the savepoint's writes, then ends it; errors here leave the transaction to its owner.
    const std::string name = "s" + std::to_string(level);
    sqlite3_exec(m_connection->handle(), ("ROLLBACK TO " + name).c_str(), nullptr, nullptr, nullptr);
    sqlite3_exec(m_connection->handle(), ("RELEASE " + name).c_str(), nullptr, nullptr, nullptr);
    m_savepointLevel = level - 1;
}

void Context::changed(Entity entity)
{
    if (m_inTransaction)
        m_changedInTransaction[int(entity)] = true;
    else
        m_container.announceChange(entity, this);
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
    m_connection->exec(("PRAGMA cache_size = -" + std::to_string(kibibytes)).c_str());
}

void Context::setAutoCheckpoint(std::size_t pages)
{
    std::lock_guard lock(m_mutex);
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
    if (!hasChanges())
        return;
    if (m_container.isReadOnly())
        throw StoreError("The store is open read-only", "{path: " + m_container.path().string() + "}");
    const bool upsert = m_conflictRule == ConflictRule::Upsert;
    if (m_inTransaction) {
        withinSavepoint([&] {
            writeAll(*m_connection, m_pendingCases, upsert);
            writeAll(*m_connection, m_pendingDemographics, upsert);
            writeAll(*m_connection, m_pendingNames, upsert);
        });
    } else {
        const WriteTurn turn = m_container.takeWriteTurn();
        m_connection->exec("BEGIN IMMEDIATE");
        try {
            writeAll(*m_connection, m_pendingCases, upsert);
            writeAll(*m_connection, m_pendingDemographics, upsert);
            writeAll(*m_connection, m_pendingNames, upsert);
            m_connection->exec("COMMIT");
        } catch (...) {
            sqlite3_exec(m_connection->handle(), "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    }
    const bool cases = !m_pendingCases.empty();
    const bool demographics = !m_pendingDemographics.empty();
    const bool names = !m_pendingNames.empty();
    m_pendingCases.clear();
    m_pendingDemographics.clear();
    m_pendingNames.clear();
    if (cases)
        changed(Entity::AreaAgeDateCases);
    if (demographics)
        changed(Entity::AreaAgeDemographics);
    if (names)
        changed(Entity::AreaCodeName);
}

std::size_t Context::count(Entity entity, const FetchRequest &request)
{
    std::lock_guard lock(m_mutex);
    std::vector<std::string> binds;
    sqlite3_stmt *statement = m_connection->prepare(selectSql(schema::table(entity), request, binds, true));
    for (size_t i = 0; i < binds.size(); ++i)
        sqlite3_bind_text(statement, int(i + 1), binds[i].data(), int(binds[i].size()), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(statement);
    if (rc != SQLITE_ROW) {
        sqlite3_reset(statement);
        m_connection->fail("counting " + std::string(entityName(entity)), rc);
    }
    const auto n = std::size_t(sqlite3_column_int64(statement, 0));
    sqlite3_reset(statement);
    return n;
}

void Context::reset()
{
    std::map<ObserverId, std::function<void()>> observers;
    {
        std::lock_guard lock(m_mutex);
        m_pendingCases.clear();
        m_pendingDemographics.clear();
        m_pendingNames.clear();
        observers = m_resetObservers;
    }
    for (auto &[id, observer] : observers)
        observer();
}

ObserverId Context::addResetObserver(std::function<void()> observer)
{
    std::lock_guard lock(m_mutex);
    const ObserverId id = m_nextObserverId++;
    m_resetObservers.emplace(id, std::move(observer));
    return id;
}

void Context::removeResetObserver(ObserverId id)
{
    std::lock_guard lock(m_mutex);
    m_resetObservers.erase(id);
}

// --- read transaction -----------------------------------------------------------------------

Context::ReadTransaction::ReadTransaction(Context &context) : m_context(context)
{
    std::lock_guard lock(context.m_mutex);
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
    sqlite3_exec(m_context.m_connection->handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

// --- batch insert ---------------------------------------------------------------------------

Context::BatchWriter::BatchWriter(Context &context, Entity entity) : m_context(context), m_entity(entity)
{
    if (context.m_container.isReadOnly())
        throw StoreError("The store is open read-only", "{path: " + context.m_container.path().string() + "}");
    m_statement = context.m_connection->prepare(schema::insertSql(entity, true));
    if (context.m_inTransaction) {
        m_savepoint = context.beginSavepoint();
    } else {
        m_turn = context.m_container.takeWriteTurn();
        context.m_connection->exec("BEGIN IMMEDIATE");
    }
    m_open = true;
}

Context::BatchWriter::~BatchWriter()
{
    if (m_open) {
        sqlite3_reset(m_statement);
        if (m_savepoint)
            m_context.rollbackToSavepoint(m_savepoint);
        else
            sqlite3_exec(m_context.m_connection->handle(), "ROLLBACK", nullptr, nullptr, nullptr);
    }
}

namespace {
template <typename T> void stepRecord(Connection &connection, sqlite3_stmt *statement, const T &record)
{
    bindRecord(statement, record);
    const int rc = sqlite3_step(statement);
    sqlite3_reset(statement);
    if (rc != SQLITE_DONE)
        connection.fail("batch-inserting " + std::string(T::entityName), rc);
}
} // namespace

void Context::BatchWriter::add(const AreaAgeDateCases &record)
{
    stepRecord(*m_context.m_connection, m_statement, record);
    ++m_count;
}

void Context::BatchWriter::add(const AreaAgeDateCasesRef &record)
{
    stepRecord(*m_context.m_connection, m_statement, record);
    ++m_count;
}

void Context::BatchWriter::add(const AreaAgeDemographics &record)
{
    stepRecord(*m_context.m_connection, m_statement, record);
    ++m_count;
}

void Context::BatchWriter::add(const AreaCodeName &record)
{
    stepRecord(*m_context.m_connection, m_statement, record);
    ++m_count;
}

BatchInsertResult Context::BatchWriter::finish()
{
    if (m_savepoint)
        m_context.releaseSavepoint(m_savepoint);
    else
        m_context.m_connection->exec("COMMIT");
    m_turn.release();
    m_open = false;
    m_context.changed(m_entity);
    return {m_entity, m_count};
}

// --- fetch ----------------------------------------------------------------------------------

Context::FetchCursor::FetchCursor(Context &context, Entity entity, const FetchRequest &request) : m_context(context)
{
    std::vector<std::string> binds;
    m_statement = context.m_connection->prepare(selectSql(schema::table(entity), request, binds, false));
    for (size_t i = 0; i < binds.size(); ++i)
        sqlite3_bind_text(m_statement, int(i + 1), binds[i].data(), int(binds[i].size()), SQLITE_TRANSIENT);
}

Context::FetchCursor::~FetchCursor()
{
    sqlite3_reset(m_statement);
    sqlite3_clear_bindings(m_statement);
}

bool Context::FetchCursor::next()
{
    const int rc = sqlite3_step(m_statement);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    m_context.m_connection->fail("fetching", rc);
}

void Context::FetchCursor::read(AreaAgeDateCases &r) const
{
    r.age = columnText(m_statement, 0);
    r.areaCode = columnText(m_statement, 1);
    r.cases = sqlite3_column_int(m_statement, 2);
    r.date = sqlite3_column_type(m_statement, 3) == SQLITE_INTEGER
                 ? schema::dateText(sqlite3_column_int64(m_statement, 3))
                 : columnText(m_statement, 3);
}

void Context::FetchCursor::read(AreaAgeDemographics &r) const
{
    r.age = columnText(m_statement, 0);
    r.areaCode = columnText(m_statement, 1);
    r.population = sqlite3_column_int(m_statement, 2);
}

void Context::FetchCursor::read(AreaCodeName &r) const
{
    r.areaCode = columnText(m_statement, 0);
    r.areaName = columnText(m_statement, 1);
}

} // namespace tessaly::store
