// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QAbstractListModel>

#include <algorithm>
#include <cstddef>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace tessaly::ui {

// A list model whose rows carry a unique key. replaceRows() turns a new list into removals,
// insertions, a reordering and data changes, never a reset while the keys stay unique.
class KeyedListModel : public QAbstractListModel {
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

    // How rows that stay reach their new places.
    enum class Reorder {
        // One move per row, so a view can animate each row to its new place.
        Moves,
        // One layout change: views show the new order at once, keeping their delegates and
        // scroll position. Much cheaper than hundreds of moves.
        Layout,
    };

protected:
    // Makes `rows` equal to `next`. Falls back to a reset when a key occurs twice in either list.
    template <typename Row, typename KeyOf>
    void replaceRows(std::vector<Row> &rows, std::vector<Row> next, KeyOf keyOf, Reorder reorder)
    {
        using Key = std::decay_t<decltype(keyOf(std::declval<const Row &>()))>;
        std::unordered_set<Key> oldKeys, nextKeys;
        for (const auto &row : rows)
            oldKeys.insert(keyOf(row));
        for (const auto &row : next)
            nextKeys.insert(keyOf(row));
        if (oldKeys.size() != rows.size() || nextKeys.size() != next.size()) {
            beginResetModel();
            rows = std::move(next);
            endResetModel();
            return;
        }

        // Remove the rows that are gone, one contiguous block at a time, from the bottom up.
        for (std::ptrdiff_t last = std::ptrdiff_t(rows.size()) - 1; last >= 0;) {
            if (nextKeys.count(keyOf(rows[std::size_t(last)]))) {
                --last;
                continue;
            }
            std::ptrdiff_t first = last;
            while (first > 0 && !nextKeys.count(keyOf(rows[std::size_t(first - 1)])))
                --first;
            beginRemoveRows(QModelIndex(), int(first), int(last));
            rows.erase(rows.begin() + first, rows.begin() + last + 1);
            endRemoveRows();
            last = first - 1;
        }

        m_firstChanged = m_lastChanged = -1;
        if (reorder == Reorder::Layout && !keepsOrder(rows, next, keyOf, oldKeys))
            reorderByLayout(rows, next, keyOf, oldKeys);
        else
            reorderByMoves(rows, next, keyOf, oldKeys);
        if (m_firstChanged >= 0)
            Q_EMIT dataChanged(index(m_firstChanged), index(m_lastChanged));
    }

private:
    // Whether the rows that stay are already in their new relative order.
    template <typename Row, typename KeyOf, typename Keys>
    static bool keepsOrder(const std::vector<Row> &rows, const std::vector<Row> &next, KeyOf keyOf, const Keys &oldKeys)
    {
        std::size_t i = 0;
        for (const auto &row : next) {
            if (!oldKeys.count(keyOf(row)))
                continue;
            if (!(keyOf(rows[i]) == keyOf(row)))
                return false;
            ++i;
        }
        return true;
    }

    // Inserts new rows at their places and moves staying rows up to theirs.
    template <typename Row, typename KeyOf, typename Keys>
    void reorderByMoves(std::vector<Row> &rows, std::vector<Row> &next, KeyOf keyOf, const Keys &oldKeys)
    {
        for (std::size_t i = 0; i < next.size();) {
            if (i < rows.size() && keyOf(rows[i]) == keyOf(next[i])) {
                updateRow(rows, i, std::move(next[i]));
                ++i;
                continue;
            }
            if (!oldKeys.count(keyOf(next[i]))) {
                // A run of new rows goes in as one block.
                std::size_t end = i + 1;
                while (end < next.size() && !oldKeys.count(keyOf(next[end])))
                    ++end;
                beginInsertRows(QModelIndex(), int(i), int(end - 1));
                rows.insert(rows.begin() + std::ptrdiff_t(i), std::make_move_iterator(next.begin() + std::ptrdiff_t(i)),
                            std::make_move_iterator(next.begin() + std::ptrdiff_t(end)));
                endInsertRows();
                i = end;
                continue;
            }
            // The row is further down: move it up to its place.
            std::size_t from = i + 1;
            while (from < rows.size() && !(keyOf(rows[from]) == keyOf(next[i])))
                ++from;
            beginMoveRows(QModelIndex(), int(from), int(from), QModelIndex(), int(i));
            std::rotate(rows.begin() + std::ptrdiff_t(i), rows.begin() + std::ptrdiff_t(from),
                        rows.begin() + std::ptrdiff_t(from + 1));
            endMoveRows();
            updateRow(rows, i, std::move(next[i]));
            ++i;
        }
    }

    // Appends the new rows, then puts every row in its place with one layout change.
    template <typename Row, typename KeyOf, typename Keys>
    void reorderByLayout(std::vector<Row> &rows, std::vector<Row> &next, KeyOf keyOf, const Keys &oldKeys)
    {
        using Key = std::decay_t<decltype(keyOf(std::declval<const Row &>()))>;
        std::vector<std::size_t> added;
        for (std::size_t i = 0; i < next.size(); ++i) {
            if (!oldKeys.count(keyOf(next[i])))
                added.push_back(i);
        }
        if (!added.empty()) {
            beginInsertRows(QModelIndex(), int(rows.size()), int(rows.size() + added.size() - 1));
            for (std::size_t i : added)
                rows.push_back(next[i]);
            endInsertRows();
        }

        std::unordered_map<Key, int> newRow;
        for (std::size_t i = 0; i < next.size(); ++i)
            newRow.emplace(keyOf(next[i]), int(i));
        Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        const QModelIndexList before = persistentIndexList();
        QModelIndexList after;
        after.reserve(before.size());
        for (const QModelIndex &old : before)
            after.append(index(newRow.at(keyOf(rows[std::size_t(old.row())]))));
        std::vector<Row> placed;
        placed.reserve(next.size());
        for (std::size_t i = 0; i < next.size(); ++i) {
            // Rows take their new values here; report them as changed when they differ.
            placed.push_back(std::move(next[i]));
        }
        std::vector<bool> differs(placed.size(), false);
        for (const auto &row : rows) {
            const std::size_t at = std::size_t(newRow.at(keyOf(row)));
            differs[at] = !(row == placed[at]);
        }
        rows = std::move(placed);
        changePersistentIndexList(before, after);
        Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
        for (std::size_t i = 0; i < differs.size(); ++i) {
            if (differs[i])
                noteChanged(int(i));
        }
    }

    template <typename Row> void updateRow(std::vector<Row> &rows, std::size_t i, Row &&value)
    {
        if (rows[i] == value)
            return;
        rows[i] = std::move(value);
        noteChanged(int(i));
    }

    // Changed rows are announced together, as one range, once the list is in place.
    void noteChanged(int row)
    {
        m_firstChanged = m_firstChanged < 0 ? row : std::min(m_firstChanged, row);
        m_lastChanged = std::max(m_lastChanged, row);
    }

    int m_firstChanged = -1;
    int m_lastChanged = -1;
};

} // namespace tessaly::ui
