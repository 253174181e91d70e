// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "stats/area.h"
#include "stats/distributionstats.h"
#include "stats/sortorder.h"
#include "stats/weekhistory.h"

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

#include <QStringList>

namespace tessaly::exporter {

// What the command line asked for.
struct ExportOptions {
    std::filesystem::path store;   // empty: the application's own store
    std::vector<std::string> ages; // in band order, no repeats
    std::string search;
    std::string area;                      // set: the date series of this area instead of the area list
    std::optional<stats::SortOrder> order; // absent: the areas in the order the search gives them
    bool byAge = false;                    // with `area`: its weekly cases and rates per age band instead
    std::vector<std::string> compare;      // set: the date series of these areas, in this order
    std::string weekEnding;                // set: every area's figures for the week ending on it
    bool help = false;
    bool version = false;
};

struct UsageError {
    std::string message;
};

// Reads the arguments (the program name first). Unknown options, bad or repeated band names, bad
// lists of areas to compare, options that do not go together and stray arguments are usage errors.
std::variant<ExportOptions, UsageError> parseArguments(const QStringList &arguments);
std::string helpText();

// A CSV field, quoted when it holds a comma, a quote or a line break.
std::string csvField(const std::string &text);
// A CSV field for text that came from outside (area names, codes, dates). Text that a spreadsheet
// would take for a formula, because it starts with =, +, -, @, a tab or a carriage return, is
// written as a quoted field with a ' before the text, so the spreadsheet shows it as text and
// runs nothing; any other text as csvField() writes it.
std::string csvTextField(const std::string &text);
// A double with every digit needed to read it back exactly; "Infinity" for +infinity.
std::string numberText(double value);

// The header line and one line per area: name, code, rate, growth (empty where absent).
void writeAreas(std::ostream &out, const std::vector<stats::Area> &areas);
// One line per figure, then one per bucket with its caption and count. No statistics are written
// as the empty statistics (count 0).
void writeStatistics(std::ostream &out, const std::optional<stats::DistributionStats> &stats);
// The area list document, as the tool and the window's "Export CSV…" write it: writeAreas() of
// `areas` in the given order, a blank line, then writeStatistics().
void writeAreaList(std::ostream &out, const std::vector<stats::Area> &areas,
                   const std::optional<stats::DistributionStats> &stats);

// The header line, one line per area of `history` (code order) and one for England (E92000001)
// with the figures of the seven days ending on `weekEnding` (yyyy-MM-dd): cases, rate, growth,
// each empty where absent.
void writeWeek(std::ostream &out, const stats::WeekHistory &history, const std::string &weekEnding);

} // namespace tessaly::exporter
