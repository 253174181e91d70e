// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "recordio.h"

#include "query.h"
#include "schema.h"
#include "storeerror.h"

#include <sqlite3.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace tessaly::store {

namespace {

// Carries records into and out of prepared SQLite statements, and names the column behind each
// record member. Binding numbers parameters from 1 and reading numbers columns from 0, both in the
// column order of the record's table, so a change to that order must be made in both. A NULL text
// column reads as an empty string.
std::string columnText(sqlite3_stmt *statement, int column)
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, column));
    // The length is asked for after the text, because fetching the text may convert the value and
    // change its byte count.
    return text ? std::string(text, size_t(sqlite3_column_bytes(statement, column))) : std::string();
}

void bindText(sqlite3_stmt *statement, int index, std::string_view text)
{
    // SQLITE_STATIC makes SQLite keep the pointer without copying, so the text must stay alive and
    // unchanged until the statement has run or the parameter is bound again.
    sqlite3_bind_text(statement, index, text.data(), int(text.size()), SQLITE_STATIC);
}

void bindDate(sqlite3_stmt *statement, int index, std::string_view date)
{
    long long key = 0;
    // "2021-03-05" is bound as the integer 20210305; text without that shape is bound unchanged.
    if (schema::dateKey(date, key))
        sqlite3_bind_int64(statement, index, key);
    else
        bindText(statement, index, date);
}

// A case record, whether it owns its texts or views them.
template <typename Cases> void bindCases(sqlite3_stmt *s, const Cases &r)
{
    bindText(s, 1, r.age);
    bindText(s, 2, r.areaCode);
    sqlite3_bind_int(s, 3, r.cases);
    bindDate(s, 4, r.date);
}

// A record type that gains a member needs a column for it here and in its table.
template <typename T, typename M>
std::string_view lookUp(M T::*member, std::initializer_list<std::pair<M T::*, std::string_view>> columns)
{
    // Pointers to members can be compared for equality but not ordered, hence a linear search over
    // the short list.
    for (const auto &[candidate, name] : columns)
        if (candidate == member)
            return name;
    throw StoreError("A member of " + std::string(T::typeName) + " has no column",
                     "{type: " + std::string(T::typeName) + "}");
}

} // namespace

std::string_view columnName(std::string AreaAgeDateCases::*member)
{
    return lookUp(member, {{&AreaAgeDateCases::age, "age"},
                           {&AreaAgeDateCases::areaCode, "areaCode"},
                           {&AreaAgeDateCases::date, "date"}});
}

// Text and integer members have different pointer types, so each kind has its own overload and its
// own list.
std::string_view columnName(std::int32_t AreaAgeDateCases::*member)
{
    return lookUp(member, {{&AreaAgeDateCases::cases, "cases"}});
}

std::string_view columnName(std::string AreaAgeDemographics::*member)
{
    return lookUp(member, {{&AreaAgeDemographics::age, "age"}, {&AreaAgeDemographics::areaCode, "areaCode"}});
}

std::string_view columnName(std::int32_t AreaAgeDemographics::*member)
{
    return lookUp(member, {{&AreaAgeDemographics::population, "population"}});
}

std::string_view columnName(std::string AreaCodeName::*member)
{
    return lookUp(member, {{&AreaCodeName::areaCode, "areaCode"}, {&AreaCodeName::areaName, "areaName"}});
}

void bindRecord(sqlite3_stmt *s, const AreaAgeDateCases &r)
{
    bindCases(s, r);
}

// The views must outlive the execution of the statement, since their characters are bound in
// place.
void bindRecord(sqlite3_stmt *s, const AreaAgeDateCasesRef &r)
{
    bindCases(s, r);
}

void bindRecord(sqlite3_stmt *s, const AreaAgeDemographics &r)
{
    bindText(s, 1, r.age);
    bindText(s, 2, r.areaCode);
    sqlite3_bind_int(s, 3, r.population);
}

void bindRecord(sqlite3_stmt *s, const AreaCodeName &r)
{
    bindText(s, 1, r.areaCode);
    bindText(s, 2, r.areaName);
}

void readRecord(sqlite3_stmt *s, AreaAgeDateCases &r)
{
    r.age = columnText(s, 0);
    r.areaCode = columnText(s, 1);
    r.cases = sqlite3_column_int(s, 2);
    // The stored type tells the two date forms apart: the integer 20210305 becomes "2021-03-05",
    // while text is returned as it stands.
    r.date =
        sqlite3_column_type(s, 3) == SQLITE_INTEGER ? schema::dateText(sqlite3_column_int64(s, 3)) : columnText(s, 3);
}

void readRecord(sqlite3_stmt *s, AreaAgeDemographics &r)
{
    r.age = columnText(s, 0);
    r.areaCode = columnText(s, 1);
    r.population = sqlite3_column_int(s, 2);
}

void readRecord(sqlite3_stmt *s, AreaCodeName &r)
{
    // The area code is column 0 here, whereas in the other two record types age comes first.
    r.areaCode = columnText(s, 0);
    r.areaName = columnText(s, 1);
}

} // namespace tessaly::store
