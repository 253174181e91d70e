// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Internal to the store: the write transaction of one context and the savepoints nested in it.

#include "records.h"
#include "writeturn.h"

#include <array>
#include <type_traits>
#include <vector>

namespace tessaly::store {

class Connection;
class Container;

// At most one open transaction on a connection, with this process's turn to write held from
// begin() to commit() or rollback(). Not thread-safe: its context serialises the callers.
class Transaction {
public:
    Transaction(Container &container, Connection &connection);
    // Rolls back a transaction still open.
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    // Throws StoreError when one is already open or the store is read-only.
    void begin();
    // Commits, and returns the record types written since begin(). Throws StoreError when none is open.
    std::vector<RecordType> commit();
    // Drops everything written since begin(); does nothing when none is open.
    void rollback();
    bool isOpen() const { return m_open; }
    // Notes that `type` was written inside the open transaction.
    void markChanged(RecordType type) { m_changed[std::size_t(type)] = true; }

    // Savepoints nest; each level is released or rolled back innermost first.
    int beginSavepoint();
    void releaseSavepoint(int level);
    // Undoes the savepoint's writes, then ends it; errors here leave the transaction to its owner.
    void rollbackToSavepoint(int level);

    // Runs `work` inside a savepoint: when it throws, what it wrote is undone, what was written
    // before it stays, and the error passes on.
    template <typename F> auto withinSavepoint(F &&work) -> std::invoke_result_t<F &>
    {
        const int level = beginSavepoint();
        try {
            if constexpr (std::is_void_v<std::invoke_result_t<F &>>) {
                work();
                releaseSavepoint(level);
            } else {
                auto result = work();
                releaseSavepoint(level);
                return result;
            }
        } catch (...) {
            rollbackToSavepoint(level);
            throw;
        }
    }

private:
    Container &m_container;
    Connection &m_connection;
    bool m_open = false;
    WriteTurn m_turn;
    int m_savepointLevel = 0;
    std::array<bool, 3> m_changed{};
};

} // namespace tessaly::store
