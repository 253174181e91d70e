// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "schema.h"

#include <algorithm>

namespace tessaly::store::schema {

namespace {

// Keys lead with the area code so that one area's rows lie together in date order: the weekly
// rate reads an area's newest rows and the date series reads its rows in date order.
const Table kTables[] = {
    {RecordType::AreaAgeDateCases,
     "AreaAgeDateCases",
     {"age", "areaCode", "cases", "date"},
     "areaCode, date, age",
     "cases = excluded.cases",
     "date"},
    {RecordType::AreaAgeDemographics,
     "AreaAgeDemographics",
     {"age", "areaCode", "population"},
     "areaCode, age",
     "population = excluded.population"},
    {RecordType::AreaCodeName, "AreaCodeName", {"areaCode", "areaName"}, "areaCode", "areaName = excluded.areaName"},
};

} // namespace

const Table &table(RecordType type)
{
    return kTables[static_cast<int>(type)];
}

namespace {

// The case table holds most of the store. Its key lists an area's rows newest first, the order in
// which the service sends them (so a page fills the table's pages instead of splitting them) and the
// order the weekly rate reads them in. `date` has no declared type, so that a compact date stays an
// integer and any other text stays text.
std::string casesTable(std::string_view name)
{
    return "CREATE TABLE IF NOT EXISTS " + std::string(name) + R"sql( (
    areaCode TEXT NOT NULL,
    date NOT NULL,
    age TEXT NOT NULL,
    cases INTEGER NOT NULL,
    PRIMARY KEY (areaCode, date DESC, age DESC)
) WITHOUT ROWID;
)sql";
}

} // namespace

const std::string &createStatements()
{
    static const std::string statements = casesTable("AreaAgeDateCases") + R"sql(
CREATE TABLE IF NOT EXISTS AreaAgeDemographics (
    areaCode TEXT NOT NULL,
    age TEXT NOT NULL,
    population INTEGER NOT NULL,
    PRIMARY KEY (areaCode, age)
) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS AreaCodeName (
    areaCode TEXT NOT NULL PRIMARY KEY,
    areaName TEXT NOT NULL
) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS AreaCodeNameByName ON AreaCodeName (areaName);
)sql";
    return statements;
}

const std::string &migrationFromLayout0()
{
    static const std::string statements = casesTable("AreaAgeDateCasesCompact") + R"sql(
INSERT INTO AreaAgeDateCasesCompact (areaCode, date, age, cases)
    SELECT areaCode, tessaly_date_key(date), age, cases FROM AreaAgeDateCases
    ORDER BY areaCode, tessaly_date_key(date) DESC, age DESC;
DROP TABLE AreaAgeDateCases;
ALTER TABLE AreaAgeDateCasesCompact RENAME TO AreaAgeDateCases;
)sql";
    return statements;
}

const std::string &createCasesByBandIndex()
{
    static const std::string statement = std::string("CREATE INDEX IF NOT EXISTS ") + kCasesByBandIndex +
                                         " ON AreaAgeDateCases (areaCode, age, date DESC, cases)";
    return statement;
}

bool dateKey(std::string_view date, long long &key)
{
    if (date.size() != 10 || date[4] != '-' || date[7] != '-')
        return false;
    long long value = 0;
    for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9}) {
        const unsigned digit = unsigned(date[i] - '0');
        if (digit > 9)
            return false;
        value = value * 10 + digit;
    }
    key = value;
    return true;
}

std::string dateText(long long key)
{
    std::string text = "0000-00-00";
    const auto put = [&](std::size_t at, std::size_t width, long long value) {
        for (std::size_t i = width; i-- > 0; value /= 10)
            text[at + i] = char('0' + value % 10);
    };
    put(0, 4, key / 10000);
    put(5, 2, key / 100 % 100);
    put(8, 2, key % 100);
    return text;
}

std::string insertSql(RecordType type, bool upsert)
{
    const Table &t = table(type);
    std::string sql = "INSERT INTO ";
    sql += t.name;
    sql += " (";
    std::string values;
    for (size_t i = 0; i < t.columns.size(); ++i) {
        if (i) {
            sql += ", ";
            values += ", ";
        }
        sql += t.columns[i];
        values += "?" + std::to_string(i + 1);
    }
    sql += ") VALUES (" + values + ")";
    if (upsert) {
        sql += " ON CONFLICT (";
        sql += t.keyColumns;
        sql += ") DO UPDATE SET ";
        sql += t.updateClause;
    }
    return sql;
}

} // namespace tessaly::store::schema
