// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "transaction.h"

#include "connection.h"
#include "container.h"

#include <sqlite3.h>

#include <string>
#include <utility>

namespace tessaly::store {

// Runs one SQLite write transaction on a connection and mirrors its state in m_open,
// m_savepointLevel and m_changed. begin() takes the container's write turn before BEGIN IMMEDIATE,
// and commit() or rollback() gives it back. Savepoints are opened between them and named by depth.
Transaction::Transaction(Container &container, Connection &connection)
    : m_container(container), m_connection(connection)
{
}

Transaction::~Transaction()
{
    // Ignores SQLite's result; m_turn is destroyed after this body, so ROLLBACK runs before the
    // turn is released.
    if (m_open)
        sqlite3_exec(m_connection.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void Transaction::begin()
{
    if (m_open)
        throw StoreError("A transaction is already open on this context",
                         "{path: " + m_container.path().string() + "}");
    if (m_container.isReadOnly())
        throw StoreError("The store is open read-only", "{path: " + m_container.path().string() + "}");
    // Held locally until BEGIN succeeds: if exec() throws, the turn is given back and m_open stays
    // false.
    WriteTurn turn = m_container.takeWriteTurn();
    m_connection.exec("BEGIN IMMEDIATE");
    m_turn = std::move(turn);
    m_open = true;
}

std::vector<RecordType> Transaction::commit()
{
    if (!m_open)
        throw StoreError("No transaction is open on this context", "{path: " + m_container.path().string() + "}");
    // If this throws, m_open and the turn are kept, so the transaction can still be rolled back.
    m_connection.exec("COMMIT");
    m_turn.release();
    m_open = false;
    m_savepointLevel = 0;
    std::vector<RecordType> written;
    for (RecordType type : {RecordType::AreaAgeDateCases, RecordType::AreaAgeDemographics, RecordType::AreaCodeName}) {
        if (std::exchange(m_changed[std::size_t(type)], false))
            written.push_back(type);
    }
    return written;
}

void Transaction::rollback()
{
    if (!m_open)
        return;
    // Destroyed on return or throw, so the turn is kept until ROLLBACK has been tried.
    const WriteTurn turn = std::move(m_turn);
    m_open = false;
    m_savepointLevel = 0;
    m_changed = {};
    m_connection.exec("ROLLBACK");
}

int Transaction::beginSavepoint()
{
    if (!m_open)
        throw StoreError("A savepoint needs an open transaction", "{path: " + m_container.path().string() + "}");
    // The first savepoint is s1 and one inside it s2; ending level 2 sets the depth to 1, so the
    // name s2 is used again.
    const int level = ++m_savepointLevel;
    m_connection.exec(("SAVEPOINT s" + std::to_string(level)).c_str());
    return level;
}

void Transaction::releaseSavepoint(int level)
{
    m_connection.exec(("RELEASE s" + std::to_string(level)).c_str());
    m_savepointLevel = level - 1;
}

void Transaction::rollbackToSavepoint(int level)
{
    const std::string name = "s" + std::to_string(level);
    // ROLLBACK TO leaves the savepoint on SQLite's stack, so RELEASE must follow. Results are
    // ignored, which lets withinSavepoint() rethrow the original error.
    sqlite3_exec(m_connection.handle(), ("ROLLBACK TO " + name).c_str(), nullptr, nullptr, nullptr);
    sqlite3_exec(m_connection.handle(), ("RELEASE " + name).c_str(), nullptr, nullptr, nullptr);
    m_savepointLevel = level - 1;
}

} // namespace tessaly::store
