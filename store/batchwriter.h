// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Internal to the store: writes a stream of records of one type in one transaction, or in one
// savepoint of the open transaction.

#include "recordio.h"
#include "writeturn.h"

#include <cstddef>
#include <string>

struct sqlite3_stmt;

namespace tessaly::store {

class Context;

struct BatchInsertResult {
    RecordType type;
    std::size_t insertedCount = 0;
    std::string description() const;
};

// Upserts each added record (inserted values win on a stored key). What was added is written at
// finish(); a writer destroyed before that undoes it. Used with the context's lock held.
class BatchWriter {
public:
    // Throws StoreError for a read-only store.
    BatchWriter(Context &context, RecordType type);
    ~BatchWriter();
    BatchWriter(const BatchWriter &) = delete;
    BatchWriter &operator=(const BatchWriter &) = delete;

    template <Record T> void add(const T &record)
    {
        bindRecord(m_statement, record);
        step(T::typeName);
    }
    BatchInsertResult finish();

private:
    void step(std::string_view typeName);

    Context &m_context;
    RecordType m_type;
    sqlite3_stmt *m_statement = nullptr;
    std::size_t m_count = 0;
    bool m_open = false;
    int m_savepoint = 0; // inside an open transaction: the savepoint that holds this batch
    WriteTurn m_turn;    // outside one: this batch's own turn to write
};

} // namespace tessaly::store
