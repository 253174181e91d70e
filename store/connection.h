// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Internal to the store: one SQLite connection with a cache of prepared statements.

#include <filesystem>
#include <functional>
#include <string>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace tessaly::store {

class StoreError;

class Connection {
public:
    // Called with every error that says the file is damaged, before it is thrown.
    using DamageHook = std::function<void(const StoreError &error)>;

    // `immutable`: opens a read-only file as one that nobody writes, without the shared-memory
    // file beside it (which a read-only folder or disk cannot hold).
    Connection(const std::filesystem::path &file, bool readOnly, bool create, DamageHook damage = {},
               bool immutable = false);
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    sqlite3 *handle() const { return m_db; }
    // A prepared statement for `sql`, reset and with its bindings cleared; owned by the connection.
    sqlite3_stmt *prepare(const std::string &sql);
    void exec(const char *sql);
    // Throws StoreError describing the connection's last error for result code `rc`.
    [[noreturn]] void fail(const std::string &action, int rc) const;

private:
    [[noreturn]] void raise(const StoreError &error) const;

    sqlite3 *m_db = nullptr;
    std::filesystem::path m_file;
    DamageHook m_damage;
    std::unordered_map<std::string, sqlite3_stmt *> m_statements;
};

// Registers tessaly_contains_ci(haystack, needle), tessaly_date_key(date) and
// tessaly_date_text(stored) on a connection.
void registerTextFunctions(sqlite3 *db);

// Unicode simple case folding of UTF-8 text, one code point at a time.
std::u32string foldCase(std::string_view utf8);

} // namespace tessaly::store
