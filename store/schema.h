#pragma once

// Internal to the store: the table layout of each record type.

#include "records.h"

#include <string>
#include <string_view>
#include <vector>

namespace tessaly::store::schema {

struct Table {
    Entity entity;
    std::string_view name;
    std::vector<std::string_view> columns;     // select and insert order
    std::vector<std::string_view> textColumns; // the attributes predicates may test
    std::string_view keyColumns;               // conflict target
    std::string_view updateClause;             // values taken from the inserted record
};

const Table &table(Entity entity);
// Statements that create the tables and indexes; safe to run on an existing store.
const char *createStatements();
std::string insertSql(Entity entity, bool insertedValuesWin);
bool hasColumn(const Table &table, std::string_view column);
bool hasTextColumn(const Table &table, std::string_view column);

} // namespace tessaly::store::schema
