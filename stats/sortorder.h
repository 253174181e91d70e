// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "stats/area.h"

#include <cstddef>
#include <string>
#include <vector>

namespace tessaly::stats {

// The columns the area list can be sorted by, in header order.
enum class SortColumn { Name, Rate, Growth };

// The list's sort order. The initial order lists the highest rate first.
struct SortOrder {
    SortColumn column = SortColumn::Rate;
    bool reverse = false;

    friend bool operator==(const SortOrder &, const SortOrder &) = default;
};

// The order after the header of `tapped` was pressed: the same column flips `reverse`; another
// column becomes the sort column, and only "name" resets `reverse`.
SortOrder selectSortColumn(SortOrder current, SortColumn tapped);

// Names compared as Unicode scalar values after canonical composition, case-sensitive, no locale.
bool nameLessThan(const std::string &x, const std::string &y);

// Whether x comes before y in `order`. For rate and growth, two present values compare as
// numbers (NaN never comes first); when either is absent the names decide, inverted with `reverse`.
bool areaComesBefore(const Area &x, const Area &y, SortOrder order);

// A stable merge sort that relies on nothing but the answers of `before`: it finishes and keeps
// every element for any answers, and keeps the given order of elements it does not separate.
template <typename T, typename Before> void stableMergeSort(std::vector<T> &items, Before before)
{
    const std::size_t n = items.size();
    if (n < 2)
        return;
    std::vector<T> buffer(n);
    for (std::size_t width = 1; width < n; width *= 2) {
        for (std::size_t left = 0; left < n; left += 2 * width) {
            const std::size_t mid = std::min(left + width, n);
            const std::size_t right = std::min(left + 2 * width, n);
            std::size_t i = left, j = mid, out = left;
            while (i < mid && j < right) {
                // Take the right element only when it is strictly before the left one, so that
                // elements the comparator does not separate keep their order.
                if (before(items[j], items[i]))
                    buffer[out++] = std::move(items[j++]);
                else
                    buffer[out++] = std::move(items[i++]);
            }
            while (i < mid)
                buffer[out++] = std::move(items[i++]);
            while (j < right)
                buffer[out++] = std::move(items[j++]);
        }
        items.swap(buffer);
    }
}

// The areas in `order`, stably sorted; the input is left as it is.
std::vector<Area> sortedAreas(const std::vector<Area> &areas, SortOrder order);

} // namespace tessaly::stats
