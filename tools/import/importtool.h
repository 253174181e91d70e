// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QStringList>

#include <filesystem>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

namespace tessaly::importtool {

// The exit codes, as --help and the manual page list them.
enum ExitCode : int {
    Success = 0,
    ImportFailed = 1, // a file was refused or held a bad line, or writing the store failed
    UsageOrStore = 2, // a bad argument, or the store cannot be opened
    StoreDamaged = 3, // the store is damaged
};

// What the command line asked for.
struct ImportOptions {
    std::filesystem::path store; // empty: the application's own store
    std::vector<std::filesystem::path> files;
    std::filesystem::path population; // set: load this population file instead
    bool help = false;
    bool version = false;
};

struct UsageError {
    std::string message;
};

// Reads the arguments (the program name first): case files, or --population with one file.
std::variant<ImportOptions, UsageError> parseArguments(const QStringList &arguments);
std::string helpText();

// "areas.csv.gz: 40,212 rows stored, newest date 2021-07-31".
std::string summaryLine(const std::string &fileName, std::size_t rows, const std::string &newestDate);

// Opens the store and imports what `options` names, writing one summary line per file to `out` and
// failures to `err`. Returns the exit code. Needs a QCoreApplication; runs no event loop.
int run(const ImportOptions &options, std::ostream &out, std::ostream &err);

} // namespace tessaly::importtool
