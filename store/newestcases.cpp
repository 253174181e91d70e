// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "newestcases.h"

#include "connection.h"
#include "context.h"
#include "schema.h"

#include <sqlite3.h>

#include <algorithm>
#include <limits>
#include <mutex>

namespace tessaly::store {

namespace {

// A row's date as stored: a compact date (an integer), or any other text, which sorts after them.
struct StoredDate {
    bool isText = false;
    // Only the member that isText selects counts; read() leaves the other as an earlier row set
    // it.
    long long key = 0;
    std::string text;

    void read(sqlite3_stmt *statement, int column)
    {
        isText = sqlite3_column_type(statement, column) != SQLITE_INTEGER;
        if (isText) {
            // The text is asked for before its length, because sqlite3_column_text() may convert
            // the value and so change its size. A null pointer comes with a length of zero and
            // gives an empty text.
            const auto *bytes = reinterpret_cast<const char *>(sqlite3_column_text(statement, column));
            text.assign(bytes ? bytes : "", std::size_t(sqlite3_column_bytes(statement, column)));
        } else {
            key = sqlite3_column_int64(statement, column);
        }
    }
    // Whether this date comes after `other` in the store's order.
    bool after(const StoredDate &other) const
    {
        // SQLite sorts integers before text, so between the two kinds the text is the later one,
        // whatever the number.
        if (isText != other.isText)
            return isText;
        return isText ? text > other.text : key > other.key;
    }
    std::optional<std::string> asText() const
    {
        if (!isText)
            return schema::dateText(key);
        if (text.empty())
            return std::nullopt;
        return text;
    }
};

} // namespace

// Chooses the way of reading once and prepares the statements with their ages bound, so that
// read() has only the area, and in key order the limit, left to bind. With no ages the list
// becomes IN (), which SQLite accepts, and read() returns before stepping it.
NewestCaseReader::NewestCaseReader(Context &context, const std::vector<std::string> &ages) : m_context(context)
{
    m_ages = ages;
    // readMerged() takes a band's position as its rank within a date, hence the descending order.
    // Sorting also brings equal ages together for unique(); a repeated band would get a second
    // statement and have its rows counted twice.
    std::sort(m_ages.begin(), m_ages.end(), std::greater<>());
    m_ages.erase(std::unique(m_ages.begin(), m_ages.end()), m_ages.end());

    std::lock_guard lock(m_context.m_mutex);
    Connection &connection = *m_context.m_connection;
    // Through the index, each band's rows are stepped and merged: for any number of bands that
    // reads no other band's rows, and is faster than the key's order even for all of them.
    if (!m_ages.empty()) {
        // The index has to be looked up first, as preparing a statement with INDEXED BY fails when
        // the named index does not exist.
        sqlite3_stmt *exists =
            connection.prepare("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name = ?1");
        sqlite3_bind_text(exists, 1, schema::kCasesByBandIndex, -1, SQLITE_STATIC);
        const int rc = sqlite3_step(exists);
        m_byBand = rc == SQLITE_ROW && sqlite3_column_int(exists, 0) != 0;
        // Reset before the result is checked, so that the connection's statement is not left in
        // mid-read when fail() throws.
        sqlite3_reset(exists);
        if (rc != SQLITE_ROW)
            connection.fail("looking for an index", rc);
    }

    // The reader owns these statements instead of using connection.prepare(): the bands share one
    // SQL text, yet each needs its own statement, all of them open at the same time during a
    // merge.
    const auto prepare = [&](const std::string &sql) {
        sqlite3_stmt *statement = nullptr;
        const int rc = sqlite3_prepare_v2(connection.handle(), sql.c_str(), int(sql.size()), &statement, nullptr);
        if (rc != SQLITE_OK) {
            sqlite3_finalize(statement);
            // A constructor that throws gets no destructor call, so the statements prepared so far
            // are finalized here.
            for (auto *s : m_statements)
                sqlite3_finalize(s);
            connection.fail("preparing \"" + sql + "\"", rc);
        }
        m_statements.push_back(statement);
        return statement;
    };
    if (m_byBand) {
        const std::string sql = std::string("SELECT date, cases FROM AreaAgeDateCases INDEXED BY ") +
                                schema::kCasesByBandIndex + " WHERE areaCode = ?1 AND age = ?2 ORDER BY date DESC";
        for (const auto &age : m_ages) {
            sqlite3_stmt *statement = prepare(sql);
            // Bindings survive sqlite3_reset(), so the age is bound once for all areas.
            // SQLITE_STATIC keeps a pointer into m_ages, which must therefore not change after
            // this.
            sqlite3_bind_text(statement, 2, age.data(), int(age.size()), SQLITE_STATIC);
        }
    } else {
        // The key (area, date, age) serves this order; an index by band would have to sort.
        std::string sql = "SELECT date, cases FROM AreaAgeDateCases NOT INDEXED WHERE areaCode = ?1 AND age IN (";
        // ?1 is the area and ?2 the limit, so the ages start at ?3: two of them give "?3, ?4".
        for (std::size_t i = 0; i < m_ages.size(); ++i)
            sql += (i ? ", ?" : "?") + std::to_string(i + 3);
        sql += ") ORDER BY date DESC, age DESC LIMIT ?2";
        sqlite3_stmt *statement = prepare(sql);
        for (std::size_t i = 0; i < m_ages.size(); ++i)
            sqlite3_bind_text(statement, int(i + 3), m_ages[i].data(), int(m_ages[i].size()), SQLITE_STATIC);
    }
}

NewestCaseReader::~NewestCaseReader()
{
    std::lock_guard lock(m_context.m_mutex);
    for (auto *statement : m_statements)
        sqlite3_finalize(statement);
}

void NewestCaseReader::read(const std::string &areaCode, std::size_t limit, Rows &rows)
{
    std::lock_guard lock(m_context.m_mutex);
    rows.cases.clear();
    rows.newestDate.reset();
    if (m_ages.empty())
        return;
    // The pointer to the caller's text is valid only during this call; each later read() binds its
    // own area before it steps.
    for (auto *statement : m_statements)
        sqlite3_bind_text(statement, 1, areaCode.data(), int(areaCode.size()), SQLITE_STATIC);
    try {
        if (m_byBand)
            readMerged(limit, rows);
        else
            readInKeyOrder(limit, rows);
    } catch (...) {
        // A statement left in mid-read would refuse the next area's binding and keep its read of
        // the database open.
        for (auto *statement : m_statements)
            sqlite3_reset(statement);
        throw;
    }
    for (auto *statement : m_statements)
        sqlite3_reset(statement);
}

void NewestCaseReader::readInKeyOrder(std::size_t limit, Rows &rows)
{
    sqlite3_stmt *statement = m_statements.front();
    // No limit reads every row, as a fetch without one does.
    sqlite3_bind_int64(statement, 2, limit ? static_cast<sqlite3_int64>(limit) : -1);
    int rc;
    bool first = true;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        // Rows arrive newest first, so the first one carries the newest date and the other dates
        // need no reading.
        if (first) {
            StoredDate date;
            date.read(statement, 0);
            rows.newestDate = date.asText();
            first = false;
        }
        rows.cases.push_back(sqlite3_column_int(statement, 1));
    }
    if (rc != SQLITE_DONE)
        m_context.m_connection->fail("fetching", rc);
}

void NewestCaseReader::readMerged(std::size_t limit, Rows &rows)
{
    // Zero means no limit here too; the largest size stands in for it, so the loops end when the
    // rows do.
    const std::size_t wanted = limit ? limit : std::numeric_limits<std::size_t>::max();
    const auto step = [&](sqlite3_stmt *statement) {
        const int rc = sqlite3_step(statement);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            m_context.m_connection->fail("fetching", rc);
        return rc == SQLITE_ROW;
    };

    // One band's rows already come in the wanted order, so they are taken straight from the
    // statement without any merging.
    if (m_statements.size() == 1) {
        sqlite3_stmt *statement = m_statements.front();
        while (rows.cases.size() < wanted && step(statement)) {
            if (rows.cases.empty()) {
                StoredDate date;
                date.read(statement, 0);
                rows.newestDate = date.asText();
            }
            rows.cases.push_back(sqlite3_column_int(statement, 1));
        }
        return;
    }

    // Each band's next row; the newest of them goes next, the highest band first within a date
    // (the bands are in descending order).
    struct Head {
        bool present = false;
        StoredDate date;
        std::int32_t cases = 0;
    };
    std::vector<Head> heads(m_statements.size());
    const auto advance = [&](std::size_t band) {
        Head &head = heads[band];
        // A band that has run out stays absent and is not chosen again. That matters because
        // stepping a finished statement would start it over from its first row.
        head.present = step(m_statements[band]);
        if (head.present) {
            head.date.read(m_statements[band], 0);
            head.cases = sqlite3_column_int(m_statements[band], 1);
        }
    };
    for (std::size_t band = 0; band < heads.size(); ++band)
        advance(band);
    while (rows.cases.size() < wanted) {
        // heads.size() stands for no band chosen yet; if it is still there after the scan, every
        // band has run out.
        std::size_t next = heads.size();
        // after() is strict, so on equal dates the earlier, higher band keeps its place. With
        // dates 5, 3 in band 0 and 5, 4 in band 1, the order is 5 from band 0, 5 and 4 from band
        // 1, then 3 from band 0.
        for (std::size_t band = 0; band < heads.size(); ++band)
            if (heads[band].present && (next == heads.size() || heads[band].date.after(heads[next].date)))
                next = band;
        if (next == heads.size())
            break;
        if (rows.cases.empty())
            rows.newestDate = heads[next].date.asText();
        rows.cases.push_back(heads[next].cases);
        // Only the band just used moves on; the other heads still hold rows not yet handed out.
        advance(next);
    }
}

} // namespace tessaly::store
