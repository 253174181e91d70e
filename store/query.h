// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "records.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly::store {

// The column that holds a member of a record: `&AreaCodeName::areaName` is "areaName". A column
// is named by its member, so the compiler checks that it exists and belongs to the record type
// being read.
std::string_view columnName(std::string AreaAgeDateCases::*member);
std::string_view columnName(std::int32_t AreaAgeDateCases::*member);
std::string_view columnName(std::string AreaAgeDemographics::*member);
std::string_view columnName(std::int32_t AreaAgeDemographics::*member);
std::string_view columnName(std::string AreaCodeName::*member);

// One test of a filter, or the conjunction of two, over the columns of one table.
struct Condition {
    enum class Kind { Contains, In, Equals, And };
    Kind kind;
    std::string_view column;
    std::vector<std::string> values; // Contains/Equals: one value; In: the list
    std::shared_ptr<const Condition> lhs, rhs;
};

// A filter over the text columns of record type T, built from the few forms the app needs. Every
// value is bound as a statement parameter, never spliced into SQL text.
template <Record T> class Predicate {
public:
    using TextColumn = std::string T::*;

    // "column CONTAINS[c] text": substring match ignoring letter case (Unicode simple case folding)
    // but not accents; every character of the text matches itself literally.
    static Predicate containsCaseInsensitive(TextColumn column, std::string text)
    {
        return make(Condition::Kind::Contains, column, {std::move(text)});
    }
    // "column IN list"
    static Predicate in(TextColumn column, std::vector<std::string> values)
    {
        return make(Condition::Kind::In, column, std::move(values));
    }
    // "column = value"
    static Predicate equals(TextColumn column, std::string value)
    {
        return make(Condition::Kind::Equals, column, {std::move(value)});
    }

    friend Predicate operator&&(Predicate lhs, Predicate rhs)
    {
        return Predicate(std::make_shared<const Condition>(
            Condition{Condition::Kind::And, {}, {}, std::move(lhs.m_condition), std::move(rhs.m_condition)}));
    }

    const std::shared_ptr<const Condition> &condition() const { return m_condition; }

private:
    static Predicate make(Condition::Kind kind, TextColumn column, std::vector<std::string> values)
    {
        return Predicate(std::make_shared<const Condition>(
            Condition{kind, columnName(column), std::move(values), nullptr, nullptr}));
    }
    explicit Predicate(std::shared_ptr<const Condition> condition) : m_condition(std::move(condition)) {}
    std::shared_ptr<const Condition> m_condition;
};

// One key of a sort: a column of the record, rising or falling.
struct OrderColumn {
    std::string_view column;
    bool ascending = true;
};

template <Record T> struct Order : OrderColumn {
    template <typename Member> Order(Member T::*member, bool ascending = true)
        : OrderColumn{columnName(member), ascending}
    {
    }
};

// A query for the untyped layer below (the SQL compiler and the cursor).
struct QueryParts {
    std::shared_ptr<const Condition> where;
    std::vector<OrderColumn> order;
    std::size_t limit = 0;
};

// Which records of type T a fetch reads, in what order, and how many at most.
template <Record T> struct Query {
    std::optional<Predicate<T>> where;
    std::vector<Order<T>> order;
    std::size_t limit = 0; // 0: no limit

    QueryParts parts() const { return {where ? where->condition() : nullptr, {order.begin(), order.end()}, limit}; }
};

} // namespace tessaly::store
