// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "printable.h"

namespace tessaly::importer {

namespace {

// Text is cut into UTF-8 characters, each copied or replaced by an escape until the character
// budget is spent. printableExcerpt finds where a character ends with the byte helpers, then asks
// escapeFor for a replacement.
bool isContinuationByte(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

std::size_t sequenceLength(unsigned char lead)
{
    if (lead >= 0xF0)
        return 4;
    if (lead >= 0xE0)
        return 3;
    if (lead >= 0xC0)
        return 2;
    return 1;
}

std::string hexEscape(unsigned char c)
{
    static const char hex[] = "0123456789ABCDEF";
    return {'\\', 'x', hex[c >> 4], hex[c & 0xF]};
}

// The escape that stands for the character at the start of `rest`, or empty when it shows as itself.
std::string escapeFor(std::string_view rest, std::size_t length)
{
    const auto c = static_cast<unsigned char>(rest[0]);
    if (length == 1) {
        switch (c) {
        case '\t':
            return "\\t";
        case '\n':
            return "\\n";
        case '\r':
            return "\\r";
        default:
            return c < 0x20 || c == 0x7F ? hexEscape(c) : std::string();
        }
    }
    const auto second = static_cast<unsigned char>(rest[1]);
    // U+0080 to U+009F
    if (length == 2 && c == 0xC2 && second <= 0x9F)
        return "\\u00" + hexEscape(second).substr(2);
    // U+2028 and U+2029 break a line in a label
    if (length == 3 && c == 0xE2 && second == 0x80 && (rest[2] == '\xA8' || rest[2] == '\xA9'))
        return rest[2] == '\xA8' ? "\\u2028" : "\\u2029";
    return {};
}

} // namespace

std::string printableExcerpt(std::string_view text, std::size_t maxChars)
{
    std::string out;
    std::size_t chars = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = isContinuationByte(lead) ? 1 : sequenceLength(lead);
        if (i + length > text.size())
            length = text.size() - i;
        // A broken sequence ends before its first non-continuation byte, which is then read on its
        // own: E2 41 0A starts with length 3 and shrinks to 1, leaving 41 for the next round.
        for (std::size_t k = 1; k < length; ++k) {
            if (!isContinuationByte(static_cast<unsigned char>(text[i + k]))) {
                length = k;
                break;
            }
        }
        const std::string_view character = text.substr(i, length);
        std::string escape = escapeFor(character, length);
        const std::size_t width = escape.empty() ? 1 : escape.size();
        // Checking before appending keeps an escape whole: with maxChars 5, four letters and a
        // newline need 6, so the result is the four letters and the ellipsis, which is not
        // counted.
        if (chars + width > maxChars) {
            out += "…";
            return out;
        }
        if (escape.empty())
            out.append(character);
        else
            out += escape;
        chars += width;
        i += length;
    }
    return out;
}

} // namespace tessaly::importer
