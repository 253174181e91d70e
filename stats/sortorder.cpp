// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "stats/sortorder.h"

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <optional>

namespace tessaly::stats {

namespace {

// NFC form of a UTF-8 text; the text itself when it is already composed.
std::string composed(const std::string &text)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2 *nfc = icu::Normalizer2::getNFCInstance(status);
    // Any ICU failure falls back to the text as given, so a name still gets a place in the order,
    // only without composition.
    if (U_FAILURE(status))
        return text;
    const icu::UnicodeString source = icu::UnicodeString::fromUTF8(text);
    if (nfc->isNormalized(source, status) && U_SUCCESS(status))
        return text;
    // ICU calls do nothing when handed a status that already holds a failure, so a failed
    // isNormalized() must be cleared before normalize() can run.
    status = U_ZERO_ERROR;
    const icu::UnicodeString normal = nfc->normalize(source, status);
    if (U_FAILURE(status))
        return text;
    std::string out;
    normal.toUTF8String(out);
    return out;
}

// For valid UTF-8, byte order is code point order.
bool bytesLess(const std::string &x, const std::string &y)
{
    // Compared as unsigned because plain char may be signed: the lead byte 0xC3 of "é" would then
    // be negative and sort before "z" (0x7A).
    return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end(), [](char a, char b) {
        return static_cast<unsigned char>(a) < static_cast<unsigned char>(b);
    });
}

// Every column but Rate yields the growth, so comesBefore() has to deal with Name before calling
// this.
const std::optional<double> &sortValue(const Area &area, SortColumn column)
{
    return column == SortColumn::Rate ? area.lastWeekCaseRate : area.lastWeekCaseGrowth;
}

// The comparator over areas whose names are already composed.
bool comesBefore(const Area &x, const Area &y, const std::string &xName, const std::string &yName, SortOrder order)
{
    // Swapping the operands, rather than negating the answer, keeps equal areas unseparated:
    // neither comes before the other in either direction.
    if (order.reverse)
        return comesBefore(y, x, yName, xName, SortOrder{order.column, false});
    if (order.column == SortColumn::Name)
        return bytesLess(xName, yName);
    const auto &xValue = sortValue(x, order.column);
    const auto &yValue = sortValue(y, order.column);
    // The larger value leads, so 12 precedes 5 unless reversed. Equal values answer false both
    // ways and the names are not consulted.
    if (xValue && yValue)
        return *xValue > *yValue;
    return bytesLess(xName, yName);
}

} // namespace

SortOrder selectSortColumn(SortOrder current, SortColumn tapped)
{
    if (tapped == current.column) {
        current.reverse = !current.reverse;
        return current;
    }
    current.column = tapped;
    // From a reversed Rate, tapping Growth stays reversed, while tapping Name starts at the lowest
    // name.
    if (tapped == SortColumn::Name)
        current.reverse = false;
    return current;
}

bool nameLessThan(const std::string &x, const std::string &y)
{
    return bytesLess(composed(x), composed(y));
}

bool areaComesBefore(const Area &x, const Area &y, SortOrder order)
{
    return comesBefore(x, y, composed(x.name), composed(y.name), order);
}

std::vector<Area> sortedAreas(const std::vector<Area> &areas, SortOrder order)
{
    // Compose each name once, then sort positions so the records are copied only once.
    struct Entry {
        // Points into the caller's list, which stays unchanged while the entries are in use.
        // Entries must be default-constructible, as stableMergeSort() creates a whole buffer of
        // them.
        const Area *area = nullptr;
        std::string name;
    };
    std::vector<Entry> entries;
    entries.reserve(areas.size());
    for (const auto &area : areas)
        entries.push_back({&area, composed(area.name)});
    // std::stable_sort would need a consistent order, which absent values can break: with a (rate
    // 1), b (no rate) and c (rate 9), a precedes b and b precedes c by name, yet c precedes a by
    // rate.
    stableMergeSort(entries, [order](const Entry &x, const Entry &y) {
        return comesBefore(*x.area, *y.area, x.name, y.name, order);
    });
    std::vector<Area> out;
    out.reserve(areas.size());
    for (const auto &entry : entries)
        out.push_back(*entry.area);
    return out;
}

} // namespace tessaly::stats
