// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Internal to the store: how each record type binds to an insert and reads back from a select,
// column by column in the order of its table (schema.cpp).

#include "records.h"

struct sqlite3_stmt;

namespace tessaly::store {

void bindRecord(sqlite3_stmt *statement, const AreaAgeDateCases &record);
void bindRecord(sqlite3_stmt *statement, const AreaAgeDateCasesRef &record);
void bindRecord(sqlite3_stmt *statement, const AreaAgeDemographics &record);
void bindRecord(sqlite3_stmt *statement, const AreaCodeName &record);

void readRecord(sqlite3_stmt *statement, AreaAgeDateCases &record);
void readRecord(sqlite3_stmt *statement, AreaAgeDemographics &record);
void readRecord(sqlite3_stmt *statement, AreaCodeName &record);

} // namespace tessaly::store
