// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "store/records.h"

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly::importer {

// One data row with texts of its own, as the store keeps it: the area's code and name, and one case
// record per element of its cases column, in column order.
struct CasesLine {
    store::AreaCodeName area;
    std::vector<store::AreaAgeDateCases> cases;

    friend bool operator==(const CasesLine &, const CasesLine &) = default;
};

// The band labels met so far, each with a small id; a page's rows list the same bands in the same
// order, so a label is usually found at the id it had in the same place of the previous row.
class BandLabels {
public:
    std::uint16_t id(std::string_view label, std::size_t position)
    {
        if (position < m_byPosition.size() && m_labels[m_byPosition[position]] == label) [[likely]]
            return m_byPosition[position];
        return find(label, position);
    }
    const std::string &label(std::uint16_t id) const { return m_labels[id]; }
    std::size_t size() const { return m_labels.size(); }

private:
    std::uint16_t find(std::string_view label, std::size_t position);

    std::vector<std::string> m_labels;
    std::vector<std::uint16_t> m_byPosition;
};

// One row as views into its line (the line must outlive it) and the range of its values. The area
// name is unquoted as unquoteName() does.
struct CaseRow {
    std::string_view date;
    std::string_view areaName;
    std::string_view areaCode;
    std::uint32_t firstValue = 0;
    std::uint32_t valueCount = 0;
};

struct CaseValue {
    std::uint16_t band = 0; // id in CaseRows::bands
    std::int32_t cases = 0;
};

// Whether `text` is a calendar date in yyyy-MM-dd form (ASCII digits, years 0001 to 9999).
bool isCalendarDate(std::string_view text);

// The dates a case row may carry: calendar dates in yyyy-MM-dd form not later than `latest`
// (tomorrow by the importer's clock). The rows of a page share few dates, so the date last
// accepted is remembered and accepted again at the cost of one comparison.
class CaseDates {
public:
    // Throws std::invalid_argument when `latest` is not a calendar date in yyyy-MM-dd form.
    explicit CaseDates(std::string_view latest);
    const std::string &latest() const { return m_latest; }
    bool accepts(std::string_view date)
    {
        if (!m_accepted.empty() && date == m_accepted) [[likely]]
            return true;
        return check(date);
    }

private:
    bool check(std::string_view date);

    std::string m_latest;
    std::string m_accepted; // empty until a date is accepted
};

// Parsed rows of one batch without copies of their texts, except the rare quoted area name that
// holds a doubled quote. Clearing keeps the band ids.
struct CaseRows {
    std::vector<CaseRow> rows;
    std::vector<CaseValue> values;
    BandLabels bands;
    std::deque<std::string> names; // unquoted names that are not a stretch of their line

    void clear()
    {
        rows.clear();
        values.clear();
        names.clear();
    }
};

// Parses one data row "date,areaName,areaCode,cases" into its area and one case record per element
// of its quoted cases column, in column order. The area name is unquoted (unquoteName); the other
// fields stay as they stand. Throws DataUpdateError::unexpectedValueCount for a row with fewer than
// four fields or an element it cannot read, DataUpdateError::unexpectedDate for a date that
// `dates` does not accept (also in a row without values) and DataUpdateError::unexpectedCount
// for a count that is not a whole number from 0 to 2147483647 (a leading "+" is accepted); the
// errors of a bad value name the value but no line. A cases column without "{" gives no case
// records.
CasesLine parseCasesLine(std::string_view line, std::string_view latestDate);
// The same, appending the row's case records to `out` (the area name is not kept).
void parseCasesLine(std::string_view line, std::vector<store::AreaAgeDateCases> &out, std::string_view latestDate);
// The same, appending one row (also a row without values) to `out`, whose views point into `line`.
// On failure `out` is left as it was.
void parseCasesLine(std::string_view line, CaseRows &out, CaseDates &dates);

// The area name as the service meant it: a field enclosed in double quotes (written so because
// the name holds a comma) loses the enclosing quotes and reads each doubled quote inside as one.
// Any other field is returned as it stands.
std::string unquoteName(std::string_view field);

// Reads one element of the cases column ("'age': '00_04', 'cases': 3, ...") into a copy of
// `row` with `age` and `cases` filled in. Throws DataUpdateError::unexpectedValueCount when the
// label's closing apostrophe or the comma after the count is missing, and
// DataUpdateError::unexpectedCount when the count is not a whole number from 0 to 2147483647.
store::AreaAgeDateCases parseCasesElement(std::string_view element, const store::AreaAgeDateCases &row);

} // namespace tessaly::importer
