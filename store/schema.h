// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Internal to the store: the table layout of each record type.

#include "records.h"

#include <string>
#include <string_view>
#include <vector>

namespace tessaly::store::schema {

struct Table {
    RecordType type;
    std::string_view name;
    std::vector<std::string_view> columns; // select and insert order
    std::string_view keyColumns;           // conflict target
    std::string_view updateClause;         // values taken from the inserted record
    std::string_view dateColumn = {};      // a date stored in its compact form (see dateKey)
};

const Table &table(RecordType type);
// Statements that create the tables and indexes; safe to run on an existing store.
const std::string &createStatements();
// The layout version that createStatements() makes, kept in the file's user_version.
constexpr int kLayoutVersion = 1;
// Statements that turn the case table of layout 0 (text dates, key areaCode, date, age) into the
// current one, in place; run inside a transaction on a connection with the store's functions.
const std::string &migrationFromLayout0();

// The index that lists each area's case rows band by band, newest first, with their counts: what
// a rate over a few bands reads, without stepping over the other bands' rows. It is built once a
// complete import has written the table (keeping it up to date during a first import would slow
// every insert), so a store may lack it and every read must work without it.
constexpr const char *kCasesByBandIndex = "AreaAgeDateCasesByBand";
const std::string &createCasesByBandIndex();

// Dates are kept compactly: a date in the form yyyy-MM-dd becomes the integer yyyyMMdd, whose order
// is the text's order; any other text is kept as it stands (and sorts after every such integer).
// Returns whether `date` has the compact form, and its integer.
bool dateKey(std::string_view date, long long &key);
// The text of a compact date: "yyyy-MM-dd".
std::string dateText(long long key);

std::string insertSql(RecordType type, bool upsert);

} // namespace tessaly::store::schema
