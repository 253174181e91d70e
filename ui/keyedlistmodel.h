#pragma once

#include <QAbstractListModel>

#include <algorithm>
#include <cstddef>
#include <unordered_set>
#include <vector>

namespace tessaly::ui {

// A list model whose rows carry a unique key. replaceRows() turns a new list into removals,
// insertions, moves and data changes, so views can animate rows to their new places.
class KeyedListModel : public QAbstractListModel {
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

protected:
    // Makes `rows` equal to `next` by the smallest steps it finds. Falls back to a reset when a
    // key occurs twice in either list.
    template <typename Row, typename KeyOf> void replaceRows(std::vector<Row> &rows, std::vector<Row> next, KeyOf keyOf)
    {
        using Key = std::decay_t<decltype(keyOf(next.front()))>;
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

        for (std::size_t i = 0; i < next.size();) {
            const Key &key = keyOf(next[i]);
            if (i < rows.size() && keyOf(rows[i]) == key) {
                updateRow(rows, i, std::move(next[i]));
                ++i;
                continue;
            }
            if (!oldKeys.count(key)) {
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
            while (from < rows.size() && !(keyOf(rows[from]) == key))
                ++from;
            beginMoveRows(QModelIndex(), int(from), int(from), QModelIndex(), int(i));
            std::rotate(rows.begin() + std::ptrdiff_t(i), rows.begin() + std::ptrdiff_t(from),
                        rows.begin() + std::ptrdiff_t(from + 1));
            endMoveRows();
            updateRow(rows, i, std::move(next[i]));
            ++i;
        }
    }

private:
    template <typename Row> void updateRow(std::vector<Row> &rows, std::size_t i, Row &&value)
    {
        if (rows[i] == value)
            return;
        rows[i] = std::move(value);
        const QModelIndex changed = index(int(i));
        Q_EMIT dataChanged(changed, changed);
    }
};

} // namespace tessaly::ui
