// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "batchwriter.h"
#include "fetchcursor.h"
#include "query.h"
#include "records.h"
#include "storeerror.h"
#include "transaction.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace tessaly::store {

class Container;
class Connection;

using ObserverId = std::uint64_t;

// What a save does when an inserted record's key is already stored.
enum class ConflictRule {
    Fail,   // the save fails with a constraint error and nothing is written
    Upsert, // the stored record takes the inserted values
};

// A scratchpad on the store with its own SQLite connection. Every member serialises its callers;
// run() holds the context for a whole sequence of calls.
// Inserts stay pending until save(); batch inserts and fetches go straight to the store.
class Context {
public:
    ~Context();
    Context(const Context &) = delete;
    Context &operator=(const Context &) = delete;

    // Runs `work` on this context, one caller at a time, and returns its result or rethrows its error.
    template <typename F> auto run(F &&work) -> std::invoke_result_t<F &>
    {
        std::lock_guard lock(m_mutex);
        return work();
    }

    void setConflictRule(ConflictRule policy);
    ConflictRule conflictRule() const;
    // Page cache of this context's connection in KiB (SQLite's default is 2 MiB). A context that
    // writes many batches keeps more of the table in memory between its commits.
    void setCacheSize(std::size_t kibibytes);
    // After how many WAL pages a commit of this context copies the log back into the database
    // (SQLite's default is 1000). Fewer, larger copies suit a context that commits many batches.
    void setAutoCheckpoint(std::size_t pages);
    // Keeps this context's temporary files in memory: among them what a savepoint keeps to undo its
    // writes, which SQLite otherwise spills to a file on disk past 64 KiB.
    void setTemporaryFilesInMemory();
    Container &container() const { return m_container; }

    template <Record T> void insert(T record)
    {
        std::lock_guard lock(m_mutex);
        pending<T>().push_back(std::move(record));
    }
    bool hasChanges() const;
    // Commits pending inserts in one transaction; with nothing pending it does nothing.
    void save();

    // A transaction that spans several saves and batch inserts (one page of an update, say). What
    // they write reaches the store, and is announced to change observers, at commitTransaction();
    // each save and batch insert inside it is still all-or-nothing on its own. A context dropped
    // with its transaction open rolls it back.
    void beginTransaction();
    void commitTransaction();
    // Drops everything written since beginTransaction().
    void rollbackTransaction();
    bool inTransaction() const;
    // Deletes every record of `type` inside the open transaction (so that what replaces them is
    // written with them, all or nothing).
    void deleteAll(RecordType type);
    // Runs `work` inside a savepoint of the open transaction: when it throws, what it wrote is
    // undone, what was written before it stays, and the error passes on.
    template <typename F> auto withinSavepoint(F &&work) -> std::invoke_result_t<F &>
    {
        std::lock_guard lock(m_mutex);
        return m_transaction.withinSavepoint(std::forward<F>(work));
    }

    // Calls `fill` with a fresh record until it returns false; every filled record is upserted
    // straight into the store in one transaction (inserted values win on a stored key).
    template <Record T, typename Fill> BatchInsertResult batchInsert(Fill &&fill)
    {
        std::lock_guard lock(m_mutex);
        BatchWriter writer(*this, RecordTypeOf<T>::value);
        for (;;) {
            T record{};
            if (!fill(record))
                break;
            writer.add(record);
        }
        return writer.finish();
    }

    template <Record T> std::vector<T> fetch(const Query<T> &query = {})
    {
        std::lock_guard lock(m_mutex);
        std::vector<T> out;
        FetchCursor cursor(*m_connection, RecordTypeOf<T>::value, query.parts());
        while (cursor.next()) {
            out.emplace_back();
            cursor.read(out.back());
        }
        return out;
    }

    // Hands each record matching `query` to `visit` in turn, one record in memory at a time, until
    // `visit` returns false. Returns whether every record was visited.
    template <Record T, typename Visit> bool forEach(const Query<T> &query, Visit &&visit)
    {
        std::lock_guard lock(m_mutex);
        FetchCursor cursor(*m_connection, RecordTypeOf<T>::value, query.parts());
        T record{};
        while (cursor.next()) {
            cursor.read(record);
            if (!visit(static_cast<const T &>(record)))
                return false;
        }
        return true;
    }

    // Number of records matching `query` (its order and limit are honoured).
    template <Record T> std::size_t count(const Query<T> &query = {})
    {
        return count(RecordTypeOf<T>::value, query.parts());
    }

    // While one is alive, every read through its context sees one committed state of the store;
    // commits by other contexts meanwhile are seen once it ends. For reads only: a save or batch
    // insert through the context fails while one is open. Opening one inside another does nothing.
    class ReadTransaction {
    public:
        explicit ReadTransaction(Context &context);
        ~ReadTransaction();
        ReadTransaction(const ReadTransaction &) = delete;
        ReadTransaction &operator=(const ReadTransaction &) = delete;

    private:
        Context &m_context;
        bool m_open = false;
    };

    // Drops pending inserts.
    void reset();

private:
    friend class Container;
    Context(Container &container, std::unique_ptr<Connection> connection);

    friend class BatchWriter;
    friend class NewestCaseReader;
    std::size_t count(RecordType type, const QueryParts &query);
    // Announces a commit of `type` now, or at the commit of the open transaction.
    void changed(RecordType type);

    template <Record T> std::vector<T> &pending()
    {
        if constexpr (std::is_same_v<T, AreaAgeDateCases>)
            return m_pendingCases;
        else if constexpr (std::is_same_v<T, AreaAgeDemographics>)
            return m_pendingDemographics;
        else
            return m_pendingNames;
    }

    Container &m_container;
    std::unique_ptr<Connection> m_connection;
    mutable std::recursive_mutex m_mutex;
    ConflictRule m_conflictRule = ConflictRule::Fail;
    Transaction m_transaction{m_container, *m_connection};
    std::vector<AreaAgeDateCases> m_pendingCases;
    std::vector<AreaAgeDemographics> m_pendingDemographics;
    std::vector<AreaCodeName> m_pendingNames;
};

} // namespace tessaly::store
