// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <memory>
#include <string>
#include <vector>

namespace tessaly::store {

// A filter over the text attributes of one record type, built from the few forms the app needs.
// Attribute names are checked against the record type when the predicate is compiled, and every
// value is bound as a statement parameter, never spliced into SQL text.
class Predicate {
public:
    // "attr CONTAINS[c] text": substring match ignoring letter case (Unicode simple case folding)
    // but not accents; every character of the text matches itself literally.
    static Predicate containsCaseInsensitive(std::string attribute, std::string text);
    // "attr IN list"
    static Predicate in(std::string attribute, std::vector<std::string> values);
    // "attr = value"
    static Predicate equals(std::string attribute, std::string value);
    // Logical and of two predicates.
    static Predicate both(Predicate lhs, Predicate rhs);

    friend Predicate operator&&(Predicate lhs, Predicate rhs) { return both(std::move(lhs), std::move(rhs)); }

    struct Node;
    const Node &node() const { return *m_node; }

private:
    explicit Predicate(std::shared_ptr<const Node> node) : m_node(std::move(node)) {}
    std::shared_ptr<const Node> m_node;
};

struct Predicate::Node {
    enum class Kind { Contains, In, Equals, And };
    Kind kind;
    std::string attribute;
    std::vector<std::string> values; // Contains/Equals: one value; In: the list
    std::shared_ptr<const Node> lhs, rhs;
};

struct SortDescriptor {
    std::string attribute;
    bool ascending = true;
};

} // namespace tessaly::store
