// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "jsonarray.h"

namespace tessaly::store {

// Builds the array in one pass over the bytes, with the commas placed before every value but the
// first, so an empty list gives [].
std::string jsonArray(const std::vector<std::string> &values)
{
    std::string out = "[";
    for (size_t i = 0; i < values.size(); ++i) {
        if (i)
            out += ',';
        out += '"';
        // The byte is taken as unsigned: as a negative char, a UTF-8 byte of 0x80 or more would
        // pass the test for control characters below.
        for (unsigned char c : values[i]) {
            switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20) {
                    static const char hex[] = "0123456789abcdef";
                    out += "\\u00";
                    out += hex[c >> 4];
                    out += hex[c & 0xf];
                } else {
                    out += char(c);
                }
            }
        }
        out += '"';
    }
    out += ']';
    return out;
}

} // namespace tessaly::store
