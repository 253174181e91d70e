// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "querysql.h"

#include "jsonarray.h"

namespace tessaly::store {

namespace {

// Longer lists travel as one JSON array parameter instead of one parameter per value.
constexpr size_t kMaxInlineListValues = 200;

// Appends the SQL of one condition to `sql` and its values to `binds`, left side before right, so
// that the values line up with the placeholders. For example, areaCode equal to "X" and age in
// {"a", "b"} gives (areaCode = ?) AND (age IN (?, ?)) with the binds X, a, b.
void compileCondition(const schema::Table &table, const Condition &node, std::string &sql,
                      std::vector<std::string> &binds)
{
    using Kind = Condition::Kind;
    // A compact date compares with the stored form of the text, and is matched as text.
    const bool date = !table.dateColumn.empty() && node.column == table.dateColumn;
    // The conversion wraps the bound value and not the column, so the column is compared as stored
    // and its index stays usable.
    const char *value = date ? "tessaly_date_key(?)" : "?";
    switch (node.kind) {
    case Kind::Contains:
        sql += "tessaly_contains_ci(" +
               (date ? "tessaly_date_text(" + std::string(node.column) + ")" : std::string(node.column)) + ", ?)";
        binds.push_back(node.values.front());
        break;
    case Kind::Equals:
        sql += std::string(node.column) + " = " + value;
        binds.push_back(node.values.front());
        break;
    case Kind::In:
        // Nothing is in an empty list, so the test becomes the constant 0, which matches no row
        // and binds nothing.
        if (node.values.empty()) {
            sql += "0";
        } else if (node.values.size() <= kMaxInlineListValues) {
            sql += std::string(node.column) + " IN (";
            for (size_t i = 0; i < node.values.size(); ++i) {
                sql += i ? ", " : "";
                sql += value;
                binds.push_back(node.values[i]);
            }
            sql += ")";
        } else {
            // json_each turns the array back into rows, so a list of 201 values still takes a
            // single placeholder.
            sql += std::string(node.column) + (date ? " IN (SELECT tessaly_date_key(value) FROM json_each(?))"
                                                    : " IN (SELECT value FROM json_each(?))");
            binds.push_back(jsonArray(node.values));
        }
        break;
    case Kind::And:
        sql += "(";
        compileCondition(table, *node.lhs, sql, binds);
        sql += ") AND (";
        compileCondition(table, *node.rhs, sql, binds);
        sql += ")";
        break;
    }
}

} // namespace

std::string selectSql(const schema::Table &table, const QueryParts &query, std::vector<std::string> &binds,
                      bool countOnly)
{
    std::string columns;
    // Columns are named in table order because readRecord picks them by position.
    for (size_t i = 0; i < table.columns.size(); ++i) {
        if (i)
            columns += ", ";
        columns += table.columns[i];
    }
    std::string sql = "SELECT " + columns + " FROM " + std::string(table.name);
    if (query.where) {
        sql += " WHERE ";
        compileCondition(table, *query.where, sql, binds);
    }
    for (size_t i = 0; i < query.order.size(); ++i) {
        const OrderColumn &key = query.order[i];
        sql += i ? ", " : " ORDER BY ";
        sql += std::string(key.column) + (key.ascending ? " ASC" : " DESC");
    }
    if (query.limit > 0)
        sql += " LIMIT " + std::to_string(query.limit);
    // Wrapping the finished statement keeps the limit in the count: 50 matching rows with a limit
    // of 10 count as 10.
    if (countOnly)
        sql = "SELECT count(*) FROM (" + sql + ")";
    return sql;
}

} // namespace tessaly::store
