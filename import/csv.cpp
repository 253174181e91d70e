// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "csv.h"

#include <cstdint>

namespace tessaly::importer {

// Walks the line once, carrying whether the position is inside quotes, and cuts a view each time a
// separator turns up outside them. A quote left open therefore keeps the rest of the line in one
// field.
void splitFields(std::string_view line, std::string_view separator, std::string_view quote,
                 std::vector<std::string_view> &fields)
{
    fields.clear();
    const std::size_t length = line.size();
    if (length == 0)
        return;
    const std::size_t sepLength = separator.size();
    if (sepLength == 0) {
        // Nothing can separate: the whole line is one field.
        fields.push_back(line);
        return;
    }
    const bool singleSeparator = sepLength == 1;
    const char sep = singleSeparator ? separator[0] : '\0';
    const bool singleQuote = quote.size() == 1;
    const char q = singleQuote ? quote[0] : '\0';

    std::size_t fieldStart = 0;
    bool insideQuotes = false;
    std::size_t p = 0;
    for (;;) {
        // Tested before line[p] is read, so the index stays in range. It also leaves a separator
        // at the very end inside the last field: in "a,b," the scan stops at p = 3 and pushes
        // "b,".
        if (p + sepLength >= length) {
            fields.push_back(line.substr(fieldStart));
            return;
        }
        const bool atSeparator = singleSeparator ? line[p] == sep : line.compare(p, sepLength, separator) == 0;
        if (!insideQuotes && atSeparator) {
            fields.push_back(line.substr(fieldStart, p - fieldStart));
            fieldStart = p + sepLength;
            ++p;
            continue;
        }
        // A doubled quote flips the state twice and so leaves it as it was; an empty `quote` turns
        // quoting off.
        const bool atQuote = singleQuote ? line[p] == q : (!quote.empty() && line.compare(p, quote.size(), quote) == 0);
        if (atQuote)
            insideQuotes = !insideQuotes;
        ++p;
    }
}

std::vector<std::string_view> splitFields(std::string_view line, std::string_view separator, std::string_view quote)
{
    std::vector<std::string_view> fields;
    splitFields(line, separator, quote, fields);
    return fields;
}

// Leaves `value` untouched on failure.
bool parseInt32(std::string_view text, int &value)
{
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Refuses empty text and a sign with no digits after it.
    if (i == text.size())
        return false;
    // Accumulate the magnitude; its limit is 2^31 for a negative number and 2^31 - 1 otherwise.
    const std::int64_t limit = negative ? std::int64_t(INT32_MAX) + 1 : INT32_MAX;
    std::int64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return false;
        magnitude = magnitude * 10 + (c - '0');
        // Checking after each digit keeps the magnitude far below the 64-bit limit, however long
        // the text. "2147483648" fails here at its last digit, while "-2147483648" passes.
        if (magnitude > limit)
            return false;
    }
    value = int(negative ? -magnitude : magnitude);
    return true;
}

} // namespace tessaly::importer
