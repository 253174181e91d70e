// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string_view>
#include <vector>

namespace tessaly::importer {

// Cuts one line (without terminator) into fields at every `separator` outside quotes. Quote
// characters stay in their field and every one of them flips the inside-quotes state; there is no
// escape. The last character of the line always ends the last field, so "a,b," gives "a" and "b,".
// An empty line gives no fields. The fields are views into `line`.
std::vector<std::string_view> splitFields(std::string_view line, std::string_view separator = ",",
                                          std::string_view quote = "\"");

// The same, writing into `fields` (cleared first) so a caller can reuse its storage.
void splitFields(std::string_view line, std::string_view separator, std::string_view quote,
                 std::vector<std::string_view> &fields);

// Parses an optional "+" or "-" followed by one or more decimal digits, nothing else, within the
// 32-bit signed range. Returns false for anything else.
bool parseInt32(std::string_view text, int &value);

} // namespace tessaly::importer
