// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "casesparser.h"

#include "csv.h"
#include "errors.h"

#include <cstring>
#include <stdexcept>

namespace tessaly::importer {

namespace {

// Drops the first `count` characters (code points) of `text`, or all of it when it is shorter.
std::string_view dropCharacters(std::string_view text, std::size_t count)
{
    std::size_t i = 0;
    while (count > 0 && i < text.size()) {
        ++i;
        // Continuation bytes belong to the character just started.
        while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
            ++i;
        --count;
    }
    return text.substr(i);
}

constexpr std::size_t kSkipBeforeLabel = 8;  // "'age': '"
constexpr std::size_t kSkipBeforeCount = 12; // "', 'cases': "

enum class Element {
    Read,
    Malformed, // no apostrophe after the label, or no comma after the count
    BadCount,  // a count that is not a whole number from 0 to 2147483647
};

// Reads the element into its label and count by the rules spelled out: skip characters, find the
// apostrophe, skip again, read the count up to the comma. `countText` is the count as written,
// once it was found.
Element readElementExact(std::string_view element, std::string_view &label, std::int32_t &count,
                         std::string_view &countText)
{
    const std::string_view rest = dropCharacters(element, kSkipBeforeLabel);
    const std::size_t apostrophe = rest.find('\'');
    if (apostrophe == std::string_view::npos)
        return Element::Malformed;
    label = rest.substr(0, apostrophe);
    const std::string_view afterLabel = dropCharacters(rest.substr(apostrophe), kSkipBeforeCount);
    const std::size_t comma = afterLabel.find(',');
    if (comma == std::string_view::npos)
        return Element::Malformed;
    countText = afterLabel.substr(0, comma);
    int value = 0;
    if (!parseInt32(countText, value) || value < 0)
        return Element::BadCount;
    count = value;
    return Element::Read;
}

inline std::uint64_t load8(const char *p)
{
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

constexpr std::uint64_t kOnes = 0x0101010101010101ull;
constexpr std::uint64_t kHighBits = 0x8080808080808080ull;

// Whether any byte of `v` is `byte`.
inline bool hasByte(std::uint64_t v, unsigned char byte)
{
    const std::uint64_t x = v ^ (kOnes * byte);
    return ((x - kOnes) & ~x & kHighBits) != 0;
}

// Whether the `Count` characters at `at` are plain ASCII bytes inside the element (no "{"), and the
// byte after them is ASCII too, so that skipping the characters is skipping the bytes. Needs
// Count + 1 bytes before `end`.
template <std::size_t Count> inline bool plainSkip(const char *at, const char *end)
{
    static_assert(Count >= 8 && Count <= 16);
    if (std::size_t(end - at) <= Count)
        return false;
    const std::uint64_t a = load8(at);
    const std::uint64_t b = load8(at + Count - 8);
    return (((a | b) & kHighBits) | (static_cast<unsigned char>(at[Count]) & 0x80)) == 0 && !hasByte(a, '{') &&
           !hasByte(b, '{');
}

// The same reading for the service's plain ASCII elements, without first finding where the element
// ends: every scan stops at a "{", which would end the element. `at` is the element's first byte,
// `end` the end of the cases column; on success `next` is where the search for the next "{" goes on.
// Returns false when the element needs the exact reading (which also tells a malformed element or
// a bad count).
inline bool readElementFast(const char *at, const char *end, std::string_view &label, std::int32_t &count,
                            const char *&next)
{
    if (!plainSkip<kSkipBeforeLabel>(at, end))
        return false;
    const char *labelStart = at + kSkipBeforeLabel;
    const char *p = labelStart;
    while (p < end && *p != '\'' && *p != '{')
        ++p;
    if (p == end || *p != '\'' || !plainSkip<kSkipBeforeCount>(p, end))
        return false;
    label = std::string_view(labelStart, std::size_t(p - labelStart));
    p += kSkipBeforeCount;
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    // Counts are never negative; "-0" is the one negative text of a count that is let through.
    const std::int64_t limit = negative ? 0 : INT32_MAX;
    std::int64_t magnitude = 0;
    const char *digits = p;
    while (p < end && unsigned(*p - '0') < 10) {
        magnitude = magnitude * 10 + (*p - '0');
        if (magnitude > limit)
            return false;
        ++p;
    }
    if (p == digits || p == end || *p != ',')
        return false;
    count = std::int32_t(magnitude);
    next = p;
    return true;
}

// Finds the end of the field that starts at `p` under the splitter's rules (a comma outside quotes
// ends it, every quote flips the state, the line's last character always belongs to the last
// field). Returns `end` when the field is the line's last.
inline const char *fieldEnd(const char *p, const char *end)
{
    const char *last = end - 1; // a comma here does not separate
    for (;;) {
        while (p < last && *p != ',' && *p != '"')
            ++p;
        if (p >= last)
            return end;
        if (*p == ',')
            return p;
        // Inside quotes only a quote matters.
        const auto *close = static_cast<const char *>(std::memchr(p + 1, '"', std::size_t(last - (p + 1))));
        if (!close)
            return end;
        p = close + 1;
    }
}

} // namespace

std::string unquoteName(std::string_view field)
{
    if (field.size() < 2 || field.front() != '"' || field.back() != '"')
        return std::string(field);
    const std::string_view inner = field.substr(1, field.size() - 2);
    std::string name;
    name.reserve(inner.size());
    for (std::size_t i = 0; i < inner.size(); ++i) {
        name += inner[i];
        if (inner[i] == '"' && i + 1 < inner.size() && inner[i + 1] == '"')
            ++i;
    }
    return name;
}

bool isCalendarDate(std::string_view text)
{
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return false;
    int digits[10];
    for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9}) {
        digits[i] = text[i] - '0';
        if (unsigned(digits[i]) > 9)
            return false;
    }
    const int year = digits[0] * 1000 + digits[1] * 100 + digits[2] * 10 + digits[3];
    const int month = digits[5] * 10 + digits[6];
    const int day = digits[8] * 10 + digits[9];
    if (year == 0 || month < 1 || month > 12 || day < 1)
        return false;
    static constexpr int kDaysInMonth[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return day <= kDaysInMonth[month - 1] + (month == 2 && leap ? 1 : 0);
}

CaseDates::CaseDates(std::string_view latest) : m_latest(latest)
{
    if (!isCalendarDate(latest))
        throw std::invalid_argument("Not a yyyy-MM-dd date: " + m_latest);
}

bool CaseDates::check(std::string_view date)
{
    // Both are yyyy-MM-dd, so text order is date order.
    if (!isCalendarDate(date) || date > std::string_view(m_latest))
        return false;
    m_accepted.assign(date);
    return true;
}

std::uint16_t BandLabels::find(std::string_view label, std::size_t position)
{
    std::uint16_t found = 0;
    while (found < m_labels.size() && m_labels[found] != label)
        ++found;
    if (found == m_labels.size())
        m_labels.emplace_back(label);
    if (position >= m_byPosition.size())
        m_byPosition.resize(position + 1);
    m_byPosition[position] = found;
    return found;
}

store::AreaAgeDateCases parseCasesElement(std::string_view element, const store::AreaAgeDateCases &row)
{
    std::string_view label;
    std::int32_t count = 0;
    std::string_view countText;
    switch (readElementExact(element, label, count, countText)) {
    case Element::Read:
        break;
    case Element::Malformed:
        throw DataUpdateError::unexpectedValueCount();
    case Element::BadCount:
        throw DataUpdateError::unexpectedCount(countText);
    }
    store::AreaAgeDateCases value = row;
    value.age = std::string(label);
    value.cases = count;
    return value;
}

void parseCasesLine(std::string_view line, CaseRows &out, CaseDates &dates)
{
    if (line.empty())
        throw DataUpdateError::unexpectedValueCount();
    const char *end = line.data() + line.size();
    std::string_view fields[4];
    const char *p = line.data();
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            // The previous field ended the line: there are only i fields.
            if (p == end)
                throw DataUpdateError::unexpectedValueCount();
            ++p; // the comma
        }
        const char *fieldStop = fieldEnd(p, end);
        fields[i] = std::string_view(p, std::size_t(fieldStop - p));
        p = fieldStop;
    }

    if (!dates.accepts(fields[0]))
        throw DataUpdateError::unexpectedDate(fields[0]);

    CaseRow row{fields[0], fields[1], fields[2], std::uint32_t(out.values.size()), 0};
    // Cut the column at every "{", dropping empty pieces; the first piece is not an element.
    const char *column = fields[3].data();
    const char *columnEnd = column + fields[3].size();
    const auto *brace = static_cast<const char *>(std::memchr(column, '{', fields[3].size()));
    std::size_t position = 0;
    // When nothing precedes the first "{", the first element is the piece that is discarded.
    bool discard = brace == column;
    while (brace) {
        const char *start = brace + 1;
        if (start == columnEnd)
            break;
        if (*start == '{') { // an empty piece
            brace = start;
            continue;
        }
        std::string_view label;
        CaseValue value;
        const char *next = start;
        if (discard) {
            discard = false;
        } else {
            if (!readElementFast(start, columnEnd, label, value.cases, next)) {
                const auto *stop = static_cast<const char *>(std::memchr(start, '{', std::size_t(columnEnd - start)));
                next = stop ? stop : columnEnd;
                std::string_view countText;
                const Element read =
                    readElementExact(std::string_view(start, std::size_t(next - start)), label, value.cases, countText);
                if (read != Element::Read) {
                    out.values.resize(row.firstValue);
                    if (read == Element::BadCount)
                        throw DataUpdateError::unexpectedCount(countText);
                    throw DataUpdateError::unexpectedValueCount();
                }
            }
            value.band = out.bands.id(label, position++);
            out.values.push_back(value);
        }
        brace = static_cast<const char *>(std::memchr(next, '{', std::size_t(columnEnd - next)));
    }
    row.valueCount = std::uint32_t(out.values.size() - row.firstValue);
    // A name the service quoted loses its quotes: a view inside them, or, when it holds a doubled
    // quote, a copy kept with the rows.
    const std::string_view name = fields[1];
    if (name.size() >= 2 && name.front() == '"' && name.back() == '"') {
        const std::string_view inner = name.substr(1, name.size() - 2);
        if (inner.find('"') == std::string_view::npos) {
            row.areaName = inner;
        } else {
            out.names.push_back(unquoteName(name));
            row.areaName = out.names.back();
        }
    }
    out.rows.push_back(row);
}

namespace {

// Parses `line` into the calling thread's batch and returns its one row.
const CaseRow &parseOne(std::string_view line, CaseRows &rows, std::string_view latestDate)
{
    CaseDates dates(latestDate);
    rows.clear();
    parseCasesLine(line, rows, dates);
    return rows.rows.front();
}

} // namespace

void parseCasesLine(std::string_view line, std::vector<store::AreaAgeDateCases> &out, std::string_view latestDate)
{
    thread_local CaseRows rows;
    const CaseRow &row = parseOne(line, rows, latestDate);
    for (std::uint32_t i = 0; i < row.valueCount; ++i) {
        const CaseValue &value = rows.values[row.firstValue + i];
        out.push_back({rows.bands.label(value.band), std::string(row.areaCode), value.cases, std::string(row.date)});
    }
}

CasesLine parseCasesLine(std::string_view line, std::string_view latestDate)
{
    thread_local CaseRows rows;
    const CaseRow &row = parseOne(line, rows, latestDate);
    CasesLine out;
    out.area = {std::string(row.areaCode), std::string(row.areaName)};
    out.cases.reserve(row.valueCount);
    for (std::uint32_t i = 0; i < row.valueCount; ++i) {
        const CaseValue &value = rows.values[row.firstValue + i];
        out.cases.push_back({rows.bands.label(value.band), out.area.areaCode, value.cases, std::string(row.date)});
    }
    return out;
}

} // namespace tessaly::importer
