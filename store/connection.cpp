// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "connection.h"

#include "schema.h"
#include "storeerror.h"

#include <sqlite3.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <memory>
#include <mutex>

namespace tessaly::store {

namespace {

// Process-wide settings of SQLite, made once before its first use in this process. SQLite keeps
// statistics of its memory use unless told otherwise, and takes a process-wide lock around every
// allocation and release to do so; nothing here reads them. When SQLite was started before (by
// another part of the process), the call is refused and SQLite keeps its defaults.
void configureSqliteOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
}

// "file:" URI of `file` that opens it as immutable; every byte outside the unreserved characters
// and "/" is percent-encoded, so that "?" or "#" in a folder name stay part of the path.
std::string immutableUri(const std::filesystem::path &file)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string uri = "file:";
    for (unsigned char c : file.string()) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '.' || c == '_' || c == '~' || c == '/';
        if (plain) {
            uri += char(c);
        } else {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 0xF];
        }
    }
    return uri + "?immutable=1";
}

} // namespace

bool isDamage(int sqliteCode)
{
    const int primary = sqliteCode & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

Connection::Connection(const std::filesystem::path &file, bool readOnly, bool create, DamageHook damage, bool immutable)
    : m_file(file), m_damage(std::move(damage))
{
    configureSqliteOnce();
    int flags = SQLITE_OPEN_NOMUTEX;
    flags |= readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    if (create && !readOnly)
        flags |= SQLITE_OPEN_CREATE;
    std::string name = file.string();
    if (immutable && readOnly) {
        flags |= SQLITE_OPEN_URI;
        name = immutableUri(file);
    }
    const int rc = sqlite3_open_v2(name.c_str(), &m_db, flags, nullptr);
    if (rc != SQLITE_OK) {
        std::string message = m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(rc);
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        raise(StoreError("The store could not be opened: " + message,
                         "{path: " + file.string() + ", sqliteCode: " + std::to_string(rc) + "}", rc));
    }
    sqlite3_extended_result_codes(m_db, 1);
    // Readers and the importer share the file; a writer waits for another rather than failing.
    sqlite3_busy_timeout(m_db, 60000);
    registerTextFunctions(m_db);
}

Connection::~Connection()
{
    for (auto &[sql, statement] : m_statements)
        sqlite3_finalize(statement);
    sqlite3_close_v2(m_db);
}

sqlite3_stmt *Connection::prepare(const std::string &sql)
{
    auto it = m_statements.find(sql);
    if (it != m_statements.end()) {
        sqlite3_reset(it->second);
        sqlite3_clear_bindings(it->second);
        return it->second;
    }
    sqlite3_stmt *statement = nullptr;
    const int rc =
        sqlite3_prepare_v3(m_db, sql.c_str(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
    if (rc != SQLITE_OK)
        fail("preparing \"" + sql + "\"", rc);
    m_statements.emplace(sql, statement);
    return statement;
}

void Connection::exec(const char *sql)
{
    const int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        fail(std::string("running \"") + sql + "\"", rc);
}

void Connection::fail(const std::string &action, int rc) const
{
    const std::string message = m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(rc);
    raise(StoreError("The store failed while " + action + ": " + message,
                     "{path: " + m_file.string() + ", sqliteCode: " + std::to_string(rc) + "}", rc));
}

void Connection::raise(const StoreError &error) const
{
    if (m_damage && isDamage(error.code()))
        m_damage(error);
    throw error;
}

std::u32string foldCase(std::string_view utf8)
{
    std::u32string out;
    out.reserve(utf8.size());
    const auto *bytes = reinterpret_cast<const uint8_t *>(utf8.data());
    const int32_t length = int32_t(utf8.size());
    int32_t i = 0;
    while (i < length) {
        UChar32 c;
        U8_NEXT_OR_FFFD(bytes, i, length, c);
        out.push_back(char32_t(u_foldCase(c, U_FOLD_CASE_DEFAULT)));
    }
    return out;
}

namespace {

void containsCaseInsensitive(sqlite3_context *context, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    // The needle is the same for every row of one statement: fold it once.
    auto *needle = static_cast<std::u32string *>(sqlite3_get_auxdata(context, 1));
    if (!needle) {
        const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(argv[1]));
        auto folded = std::make_unique<std::u32string>(foldCase({text, size_t(sqlite3_value_bytes(argv[1]))}));
        needle = folded.get();
        sqlite3_set_auxdata(context, 1, folded.release(), [](void *p) { delete static_cast<std::u32string *>(p); });
        // sqlite3_set_auxdata may have freed it already when it could not keep it.
        needle = static_cast<std::u32string *>(sqlite3_get_auxdata(context, 1));
        if (!needle) {
            const auto again = foldCase({text, size_t(sqlite3_value_bytes(argv[1]))});
            const auto *hay = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
            const auto haystack = foldCase({hay, size_t(sqlite3_value_bytes(argv[0]))});
            sqlite3_result_int(context, haystack.find(again) != std::u32string::npos);
            return;
        }
    }
    const auto *hay = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
    const auto haystack = foldCase({hay, size_t(sqlite3_value_bytes(argv[0]))});
    sqlite3_result_int(context, haystack.find(*needle) != std::u32string::npos);
}

// tessaly_date_key(date): the stored form of a date text (see schema::dateKey); other values pass.
void dateKeyFunction(sqlite3_context *context, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_TEXT) {
        const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
        long long key = 0;
        if (schema::dateKey({text, size_t(sqlite3_value_bytes(argv[0]))}, key)) {
            sqlite3_result_int64(context, key);
            return;
        }
    }
    sqlite3_result_value(context, argv[0]);
}

// tessaly_date_text(stored): the date text of a stored date.
void dateTextFunction(sqlite3_context *context, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER) {
        const std::string text = schema::dateText(sqlite3_value_int64(argv[0]));
        sqlite3_result_text(context, text.data(), int(text.size()), SQLITE_TRANSIENT);
        return;
    }
    sqlite3_result_value(context, argv[0]);
}

} // namespace

void registerTextFunctions(sqlite3 *db)
{
    sqlite3_create_function_v2(db, "tessaly_date_key", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, dateKeyFunction,
                               nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "tessaly_date_text", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                               dateTextFunction, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "tessaly_contains_ci", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                               containsCaseInsensitive, nullptr, nullptr, nullptr);
}

} // namespace tessaly::store
