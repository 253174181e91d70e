#include "schema.h"

#include <algorithm>

namespace tessaly::store::schema {

namespace {

// Keys lead with the area code so that one area's rows lie together in date order: the weekly
// rate reads an area's newest rows and the date series reads its rows in date order.
const Table kTables[] = {
    {Entity::AreaAgeDateCases,
     "AreaAgeDateCases",
     {"age", "areaCode", "cases", "date"},
     {"age", "areaCode", "date"},
     "areaCode, date, age",
     "cases = excluded.cases"},
    {Entity::AreaAgeDemographics,
     "AreaAgeDemographics",
     {"age", "areaCode", "population"},
     {"age", "areaCode"},
     "areaCode, age",
     "population = excluded.population"},
    {Entity::AreaCodeName,
     "AreaCodeName",
     {"areaCode", "areaName"},
     {"areaCode", "areaName"},
     "areaCode",
     "areaName = excluded.areaName"},
};

} // namespace

const Table &table(Entity entity)
{
    return kTables[static_cast<int>(entity)];
}

const char *createStatements()
{
    return R"sql(
CREATE TABLE IF NOT EXISTS AreaAgeDateCases (
    areaCode TEXT NOT NULL,
    date TEXT NOT NULL,
    age TEXT NOT NULL,
    cases INTEGER NOT NULL,
    PRIMARY KEY (areaCode, date, age)
) WITHOUT ROWID;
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
}

std::string insertSql(Entity entity, bool insertedValuesWin)
{
    const Table &t = table(entity);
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
    if (insertedValuesWin) {
        sql += " ON CONFLICT (";
        sql += t.keyColumns;
        sql += ") DO UPDATE SET ";
        sql += t.updateClause;
    }
    return sql;
}

bool hasColumn(const Table &t, std::string_view column)
{
    return std::find(t.columns.begin(), t.columns.end(), column) != t.columns.end();
}

bool hasTextColumn(const Table &t, std::string_view column)
{
    return std::find(t.textColumns.begin(), t.textColumns.end(), column) != t.textColumns.end();
}

} // namespace tessaly::store::schema
