// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "predicate.h"

namespace tessaly::store {

// Builds immutable filter trees: a text test becomes a leaf with its attribute and values, and a
// conjunction becomes a node above two existing ones. Nodes are const and shared, so copying or
// combining predicates copies no subtree.
Predicate Predicate::containsCaseInsensitive(std::string attribute, std::string text)
{
    return Predicate(std::make_shared<const Node>(
        Node{Node::Kind::Contains, std::move(attribute), {std::move(text)}, nullptr, nullptr}));
}

Predicate Predicate::in(std::string attribute, std::vector<std::string> values)
{
    return Predicate(
        std::make_shared<const Node>(Node{Node::Kind::In, std::move(attribute), std::move(values), nullptr, nullptr}));
}

Predicate Predicate::equals(std::string attribute, std::string value)
{
    return Predicate(std::make_shared<const Node>(
        Node{Node::Kind::Equals, std::move(attribute), {std::move(value)}, nullptr, nullptr}));
}

Predicate Predicate::both(Predicate lhs, Predicate rhs)
{
    // An And node leaves attribute and values empty; its meaning lies wholly in the two nodes it
    // shares.
    return Predicate(std::make_shared<const Node>(Node{Node::Kind::And, {}, {}, lhs.m_node, rhs.m_node}));
}

} // namespace tessaly::store
